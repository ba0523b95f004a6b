#include "door/network_poll.h"

#include <algorithm>

#include "door/door_state.h"
#include "net/door_view.h"

namespace {

// The door works in its data directory (start-up changed into it).
NetworkTotals totals_of(const BoothRecord& record) {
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
