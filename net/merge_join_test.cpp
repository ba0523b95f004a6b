// The laws of the merge on drawn histories: systems that received the same
// set of entries hold the same state, byte for byte, whatever the order,
// repetition or grouping of the files that carried them. The histories are
// drawn to be hostile: an origin that closes and then reopens (a restore),
// two entries of one version with different contents (a fork), a reused
// serial with another text, closings that race counts, entries of this very
// system coming back from the network.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "net/merge.h"
#include "net/side_file.h"
#include "net/testing/network_members.h"

namespace {

const TestMembers members{1, 2, 3, 4};
constexpr std::uint16_t Self = 4;

// One history: every entry any system ever signed for a few questions.
std::vector<PollEntry> draw_history(std::mt19937& random) {
  std::vector<PollEntry> history;
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (std::uint16_t origin = 1; origin <= 2; ++origin) {
    for (std::uint32_t serial = 1; serial <= 2; ++serial) {
      const int origin_entries = 1 + pick(5);
      for (int i = 0; i < origin_entries; ++i) {
        const std::uint64_t version = 1 + static_cast<std::uint64_t>(pick(4));  // repeats: forks
        const bool closed = pick(4) == 0;
        std::vector<std::string> answers = {"Yes", "No"};
        if (pick(2)) answers.push_back("Maybe");
        std::vector<std::uint32_t> counts(answers.size());
        for (auto& c : counts) c = static_cast<std::uint32_t>(pick(3));
        PollEntry e = members.entry(origin, serial, origin, version, counts, closed, answers);
        if (pick(3) == 0) {  // the serial given again to another question
          e.text->question = "Reused " + std::to_string(pick(2));
          members.sign(e);
        }
        history.push_back(members.closing_form(e));
      }
      for (std::uint16_t system = 1; system <= 4; ++system) {
        if (system == origin) continue;
        const int entries = pick(4);
        for (int i = 0; i < entries; ++i) {
          history.push_back(members.entry(
              origin, serial, system, 1 + static_cast<std::uint64_t>(pick(3)),
              {static_cast<std::uint32_t>(pick(3)), static_cast<std::uint32_t>(pick(3))}));
        }
      }
    }
  }
  return history;
}

std::vector<std::uint8_t> state_bytes(const PollState& poll) {
  SideState side;
  side.self = test_address(Self);
  side.poll = poll;
  return encode_side(side);
}

// Delivers `entries` as files of random sizes, each entry one or more times,
// in a random order.
PollState delivered(const std::vector<PollEntry>& entries, std::mt19937& random) {
  std::vector<PollEntry> stream;
  for (const PollEntry& e : entries) {
    const int copies = 1 + static_cast<int>(random() % 3);
    for (int c = 0; c < copies; ++c) stream.push_back(e);
  }
  std::shuffle(stream.begin(), stream.end(), random);
  PollState state;
  const MergeRules rules = members.rules();
  for (const PollEntry& e : stream) merge_entry(state, e, rules);
  return state;
}

TEST(MergeJoin, TheSameSetGivesTheSameStateInEveryOrder) {
  std::mt19937 random(20261225);
  int differed = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const std::vector<PollEntry> history = draw_history(random);
    // A random subset, as one system may have received it.
    std::vector<PollEntry> subset;
    for (const PollEntry& e : history) {
      if (random() % 4 != 0) subset.push_back(e);
    }
    const std::vector<std::uint8_t> first = state_bytes(delivered(subset, random));
    for (int system = 0; system < 4; ++system) {
      if (state_bytes(delivered(subset, random)) != first) {
        ++differed;
        ADD_FAILURE() << "trial " << trial << ": two systems with the same " << subset.size()
                      << " entries hold different states";
        break;
      }
    }
    // Grouping: what one system merged in two parts, handed on whole.
    std::vector<PollEntry> part1(subset.begin(), subset.begin() + subset.size() / 2);
    PollState two_steps = delivered(part1, random);
    const MergeRules rules = members.rules();
    std::vector<PollEntry> rest(subset.begin() + subset.size() / 2, subset.end());
    std::shuffle(rest.begin(), rest.end(), random);
    for (const PollEntry& e : rest) merge_entry(two_steps, e, rules);
    EXPECT_TRUE(state_bytes(two_steps) == first) << "trial " << trial << ": grouping mattered";
    if (differed > 3) break;
  }
}

}  // namespace
