#include "net/poll_upkeep.h"

#include <algorithm>

HeldCounts held_counts(const PollState& poll) {
  HeldCounts counts;
  for (const auto& [id, question] : poll.questions) {
    if (question.closed()) {
      ++counts.closings[id.origin];
    } else if (question.origin_entry()) {
      ++counts.questions[id.origin];
    }
    for (const auto& [system, entry] : question.entries) ++counts.entries[system];
  }
  return counts;
}

std::size_t prune_closed(SideState& side, std::uint64_t now) {
  for (const auto& [id, question] : side.poll.questions) {
    if (question.closed()) side.closed_at.emplace(id, now);
  }
  std::size_t pruned = 0;
  for (auto it = side.closed_at.begin(); it != side.closed_at.end();) {
    const QuestionId id = it->first;
    // A clock set back keeps the closing longer, never shorter.
    if (now < it->second || now - it->second < ClosedGraceSeconds) {
      ++it;
      continue;
    }
    retire_serial(side.retired[id.origin], id.serial);
    side.poll.questions.erase(id);
    side.places.erase(id);
    it = side.closed_at.erase(it);
    ++pruned;
  }
  return pruned;
}

void raise_floors(SideState& side) {
  auto floor = [&](const QuestionId& id) {
    if (id.origin != side.self || serial_incarnation(id.serial) != side.incarnation) return;
    const std::uint32_t n = serial_number(id.serial);
    if (n != 0xffffffffu) side.next_number = std::max(side.next_number, n + 1);
  };
  // Only what this system signed itself: anyone may name an id of this
  // system in an entry of its own.
  for (const auto& [id, q] : side.poll.questions) {
    if (q.entries.count(side.self)) floor(id);
  }
  for (const auto& [id, local] : side.places) floor(id);
  auto retired = side.retired.find(side.self);
  if (retired == side.retired.end()) return;
  for (const auto& [first, last] : retired->second) {
    (void)first;
    floor({side.self, last});
  }
}
