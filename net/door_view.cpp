/*
 * Works out the vote counts to show for a booth record, adding those other systems reported to its
 * own. refresh_side_view must fill a SideView first; it indexes the side file's questions by local
 * key. network_totals then finds the record's question there and question_totals adds up the
 * entries. with_totals puts the sums into a copy, leaving the record passed in untouched.
 */
#include "net/door_view.h"

#include <sys/stat.h>

#include <algorithm>

#include "net/local_identity.h"

namespace {

std::int16_t held_count(std::int64_t n) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(n, -32768, 32767));
}

}  // namespace

void refresh_side_view(SideView& view, const std::string& path) {
  struct stat st {};
  const bool present = ::stat(path.c_str(), &st) == 0;
  // The stat comes before the read: if the file is replaced in between, the view keeps the older
  // identity and the next call reads again.
  const std::int64_t modified =
      present ? static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
  if (path == view.path && present == view.present &&
      (!present || (st.st_dev == view.device && st.st_ino == view.inode &&
                    st.st_size == view.size && modified == view.modified_ns))) {
    return;
  }
  view = {};
  view.path = path;
  view.present = present;
  if (!present) return;
  view.device = st.st_dev;
  view.inode = st.st_ino;
  view.size = st.st_size;
  view.modified_ns = modified;
  // The identity stays recorded even when the read fails, so an unreadable file is not tried again
  // until it changes; meanwhile records show their own counts.
  if (read_side_file(path, view.side) != SideStatus::ok) {
    view.side = {};
    return;
  }
  for (const auto& [id, local] : view.side.places) {
    if (in_booth(local.place)) view.by_key[local.key] = id;
  }
}

NetworkTotals question_totals(const NetQuestion* question, const FtnAddress& self,
                              const BoothRecord& record) {
  NetworkTotals totals;
  std::int64_t votes[MaxAnswers] = {};
  std::int64_t total = record.total_votes;
  const int answers = std::clamp<int>(record.answer_count, 0, MaxAnswers);
  for (int k = 0; k < answers; ++k) votes[k] = record.votes[k];
  if (question) {
    totals.network_question = true;
    totals.originates_here = question->id.origin == self;
    for (const auto& [system, entry] : question->entries) {
      if (system == self) continue;  // the booth file holds this system's counts
      // An entry may list more or fewer answers than the record. Counts {2, 3, 1} with total 6 on
      // a two-answer record add 2 and 3 to the votes, and 6 to the total.
      const std::size_t n = std::min(entry.counts.size(), static_cast<std::size_t>(answers));
      for (std::size_t k = 0; k < n; ++k) votes[k] += entry.counts[k];
      total += entry.total;
    }
  }
  // Sums run in 64 bits and are clamped once, at the end: 30000 + 5000 shows as 32767 and does not
  // wrap.
  for (int k = 0; k < answers; ++k) totals.votes[k] = held_count(votes[k]);
  totals.total_votes = held_count(total);
  return totals;
}

NetworkTotals network_totals(const SideView& view, const BoothRecord& record) {
  const NetQuestion* question = nullptr;
  auto id = view.by_key.find(key_of(record));
  if (id != view.by_key.end()) {
    auto q = view.side.poll.questions.find(id->second);
    // A closed question is treated like one that is not on the network, so the record keeps its
    // own counts.
    if (q != view.side.poll.questions.end() && !q->second.closed()) question = &q->second;
  }
  return question_totals(question, view.side.self, record);
}

BoothRecord with_totals(const BoothRecord& record, const NetworkTotals& totals) {
  if (!totals.network_question) return record;
  BoothRecord shown = record;
  for (int k = 0; k < record.answer_count && k < MaxAnswers; ++k) shown.votes[k] = totals.votes[k];
  shown.total_votes = totals.total_votes;
  return shown;
}

NetworkTotals network_totals(const std::string& data_dir, const std::string& base,
                             const BoothRecord& record) {
  SideView view;
  refresh_side_view(view, side_file_path(data_dir, base));
  return network_totals(view, record);
}
