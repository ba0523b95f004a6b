// What keeps a base's network state bounded and this system's own numbers
// moving forward: the limits every import holds each member to, the pruning
// of closed questions after their grace period, and the floors that the
// network's copies of this system's own entries set for its next serial.
#pragma once

#include <cstdint>
#include <map>

#include "net/side_file.h"

/// Questions of one origin held at once (open or closed within the grace):
/// its booth file holds 200 at a time, so this leaves room for years of
/// closings inside one grace period.
constexpr std::size_t MaxOriginQuestions = 1000;
/// Entries signed by one system held at once, its entries of questions whose
/// origin has not been heard yet included.
constexpr std::size_t MaxSystemEntries = 2000;
/// How long a closed question is kept, as its closing alone (about 100
/// bytes), after this system first held the closing. Then only its serial is
/// kept, in a range of serials given up, and nothing of it is taken again.
constexpr std::uint64_t ClosedGraceSeconds = 90ull * 24 * 60 * 60;

/// How many questions each origin and entries each system the state holds.
struct HeldCounts {
  std::map<FtnAddress, std::size_t> questions;  // by origin, with the origin's entry held
  std::map<FtnAddress, std::size_t> entries;    // by signer
};

HeldCounts held_counts(const PollState& poll);

/// Marks when each closing was first held, and prunes those past the grace.
/// Returns how many were pruned.
std::size_t prune_closed(SideState& side, std::uint64_t now);

/// Raises the next serial above every serial of this side file's
/// incarnation that the state knows of (its own past, come back).
void raise_floors(SideState& side);
