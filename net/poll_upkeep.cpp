/*
 * Moves closed questions out of the poll as they age, leaving their serials as ranges in
 * side.retired, and lifts next_number above serials this system gave before. prune_closed feeds
 * side.retired; own_ranges_to_sign turns this system's ranges there into unsigned closings;
 * take_given_up records a signed range in side.given_up, which given_up_already searches. All of
 * it works on state in memory and leaves signing and checking signatures to the caller.
 */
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
    // emplace keeps a time already noted, so a later run does not restart the grace.
    if (question.closed()) side.closed_at.emplace(id, now);
  }
  std::size_t pruned = 0;
  for (auto it = side.closed_at.begin(); it != side.closed_at.end();) {
    // now is compared first because the unsigned difference would otherwise wrap to a huge age. A
    // closing first held at 1000 is pruned from 7777000 on.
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
    // Number 17 lifts a next_number of 5 to 18 but leaves 30 alone; at 0xffffffff, n + 1 would
    // wrap to 0.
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

bool given_up_already(const SideState& side, const PollEntry& range) {
  for (const auto& [id, g] : side.given_up) {
    if (id.origin == range.id.origin && id.serial <= range.id.serial &&
        *range.through <= *g.entry.through)
      return true;
  }
  return false;
}

std::vector<QuestionId> take_given_up(SideState& side, const PollEntry& range,
                                      const std::optional<FtnAddress>& from) {
  const FtnAddress& origin = range.id.origin;
  const std::uint64_t first = range.id.serial, last = *range.through;
  std::erase_if(side.given_up, [&](const auto& held) {
    return held.first.origin == origin && first <= held.first.serial &&
           *held.second.entry.through <= last;
  });
  side.given_up[range.id] = {range, ++side.changes, from};
  retire_range(side.retired[origin], first, last);
  std::vector<QuestionId> dropped;
  // Ids sort by origin, then serial, so the range is one unbroken run of the map.
  for (auto it = side.poll.questions.lower_bound({origin, first});
       it != side.poll.questions.end() && it->first.origin == origin && it->first.serial <= last;) {
    dropped.push_back(it->first);
    side.closed_at.erase(it->first);
    it = side.poll.questions.erase(it);
  }
  return dropped;
}

std::vector<PollEntry> own_ranges_to_sign(const SideState& side, std::uint64_t now) {
  std::vector<PollEntry> out;
  auto own = side.retired.find(side.self);
  if (own == side.retired.end()) return out;
  for (const auto& [first, last] : own->second) {
    // One range of one incarnation at a time, as the serials were given.
    for (std::uint64_t from = first; from <= last;) {
      // A range from number 5 of incarnation 1 to number 3 of incarnation 2 becomes two entries: 5
      // to 0xffffffff, then 0 to 3.
      const std::uint64_t end = std::min(last, make_serial(serial_incarnation(from), 0xffffffffu));
      PollEntry e;
      e.id = {side.self, from};
      e.system = side.self;
      e.version = std::max<std::uint64_t>(now, 1);
      e.closed = true;
      e.through = end;
      if (!given_up_already(side, e)) out.push_back(e);
      // end + 1 would wrap to 0 here and the loop would never end.
      if (end == 0xffffffffffffffffull) break;
      from = end + 1;
    }
  }
  return out;
}
