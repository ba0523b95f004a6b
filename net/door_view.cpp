#include "net/door_view.h"

#include "net/local_identity.h"
#include "net/side_file.h"

NetworkTotals network_totals(const std::string& data_dir, const std::string& base,
                             const BoothRecord& record) {
  NetworkTotals totals;
  for (int k = 0; k < record.answer_count; ++k) totals.votes[k] = record.votes[k];
  totals.total_votes = record.total_votes;

  SideState side;
  if (read_side_file(side_file_path(data_dir, base), side) != SideStatus::ok) return totals;
  const NetQuestion* question = find_net_question(side.poll, record);
  if (!question) return totals;
  totals.network_question = true;
  totals.originates_here = question->id.origin == side.self;
  for (const auto& [system, entry] : question->entries) {
    if (system == side.self) continue;  // the booth file holds this system's counts
    const std::size_t n =
        std::min(entry.counts.size(), static_cast<std::size_t>(record.answer_count));
    for (std::size_t k = 0; k < n; ++k) totals.votes[k] += entry.counts[k];
    totals.total_votes += entry.total;
  }
  return totals;
}
