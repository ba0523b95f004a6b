// What keeps a base's network state bounded and this system's own numbers
// moving forward: the limits every import holds each member to, the pruning
// of closed questions after their grace period, and the floors that the
// network's copies of this system's own entries set for its next serial.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "net/side_file.h"

/// Open questions of one origin held at once: its booth file holds 200 at a
/// time, so this leaves room for every other board's waiting ones.
constexpr std::size_t MaxOriginQuestions = 1000;
/// Closings of one origin held at once (each about 100 bytes, for the grace
/// period): 22 closings a day, every day, stay below it, so an honest origin
/// runs for years; and 200 members at their limit stay within the side file.
constexpr std::size_t MaxOriginClosings = 2000;
/// Entries signed by one system held at once: its open questions, its
/// closings and its counts of others' questions (one per record of its booth
/// file), its entries of questions whose origin has not been heard yet
/// included.
constexpr std::size_t MaxSystemEntries = MaxOriginQuestions + MaxOriginClosings + 1000;
/// Records of one other origin's questions this system places in its booth
/// file, and the records it keeps free for its own callers' questions: no
/// member fills a board's 200 records (the rest wait for room).
constexpr int MaxPlacedPerOrigin = 100;
constexpr int KeptForOwnCallers = 20;
/// How long a closed question is kept, as its closing alone (about 100
/// bytes), after this system first held the closing. Then only its serial is
/// kept, in a range of serials given up, and nothing of it is taken again.
constexpr std::uint64_t ClosedGraceSeconds = 90ull * 24 * 60 * 60;

/// How many questions each origin and entries each system the state holds.
struct HeldCounts {
  std::map<FtnAddress, std::size_t> questions;  // by origin, open, with the origin's entry held
  std::map<FtnAddress, std::size_t> closings;   // by origin
  std::map<FtnAddress, std::size_t> entries;    // by signer
};

HeldCounts held_counts(const PollState& poll);

/// Marks when each closing was first held, and prunes those past the grace.
/// Returns how many were pruned.
std::size_t prune_closed(SideState& side, std::uint64_t now);

/// True when a range `range` gives up is held already, in one the same
/// origin signed.
bool given_up_already(const SideState& side, const PollEntry& range);

/// Takes a range its origin gave up (checked, signed by the origin): the
/// ranges it covers go, its serials are given up here, and every question of
/// them is dropped. Returns the ids dropped (their records are closed).
std::vector<QuestionId> take_given_up(SideState& side, const PollEntry& range,
                                      const std::optional<FtnAddress>& from);

/// The ranges of this system's own serials given up here that no range it
/// signed covers yet, as closings to sign (`through` set, unsigned).
std::vector<PollEntry> own_ranges_to_sign(const SideState& side, std::uint64_t now);

/// Raises the next serial above every serial of this side file's
/// incarnation that the state knows of (its own past, come back).
void raise_floors(SideState& side);
