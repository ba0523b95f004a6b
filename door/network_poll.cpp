#include "door/network_poll.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "door/door_state.h"
#include "net/door_view.h"
#include "platform/dos_file.h"

namespace {

// Whether the base has a side file at all, looked at again every few
// seconds: most bases are not networked, and looking for a missing name
// without regard to case means reading the directory, on every results
// screen. A side file that appears (the first import) is seen within
// seconds.
bool networked() {
  const auto now = std::chrono::steady_clock::now();
  if (door_state.networked_checked == std::chrono::steady_clock::time_point{} ||
      now - door_state.networked_checked >= std::chrono::seconds(5)) {
    door_state.networked_checked = now;
    door_state.networked = dos_file_exists(door_state.database_name + ".NET");
  }
  return door_state.networked;
}

// The door works in its data directory (start-up changed into it).
NetworkTotals totals_of(const BoothRecord& record) {
  if (!networked()) {
    NetworkTotals own;
    for (int k = 0; k < record.answer_count; ++k) own.votes[k] = record.votes[k];
    own.total_votes = record.total_votes;
    return own;
  }
  return network_totals(".", door_state.database_name, record);
}

std::int16_t held_count(std::int64_t n) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(n, -32768, 32767));
}

}  // namespace

BoothRecord with_network_totals(const BoothRecord& record) {
  const NetworkTotals totals = totals_of(record);
  if (!totals.network_question) return record;
  BoothRecord shown = record;
  for (int k = 0; k < record.answer_count; ++k) shown.votes[k] = held_count(totals.votes[k]);
  shown.total_votes = held_count(totals.total_votes);
  return shown;
}

bool originates_here(const BoothRecord& record) {
  return totals_of(record).originates_here;
}
