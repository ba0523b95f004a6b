#include "net/merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "net/testing/network_members.h"

namespace {

// Systems 1 (origin of the questions), 2 and 3 are members; 9 signs with a
// key nobody knows; this system is 3.
const TestMembers members{1, 2, 3};
const TestMembers stranger{9};

PollEntry tampered(PollEntry e) {
  e.counts[0] += 100;
  return e;
}

PollEntry text_changed(PollEntry e, const TestMembers& signer) {
  e.text->question = "Another question";
  sign_entry(TestNetwork, e, signer.secret_keys.at(e.system));
  return e;
}

PollEntry non_origin_with_text(const TestMembers& m) {
  PollEntry e = m.entry(1, 1, 2, 5, {1, 1});
  e.text = QuestionText{"Question 1", {"Yes", "No"}, "Creator", 1000, true, false};
  sign_entry(TestNetwork, e, m.secret_keys.at(e.system));
  return e;
}

struct MergeCase {
  const char* name;
  std::vector<PollEntry> before;  // merged first, all taken
  PollEntry entry;
  MergeVerdict verdict;
  std::uint64_t version_after;  // of entry.system's entry; 0: none
};

TEST(Merge, TableOfCases) {
  const PollEntry origin_v5 = members.entry(1, 1, 1, 5, {2, 1});
  const std::vector<MergeCase> cases = {
      {"new question from its origin", {}, origin_v5, MergeVerdict::taken, 5},
      {"duplicate", {origin_v5}, origin_v5, MergeVerdict::duplicate, 5},
      {"older version", {origin_v5}, members.entry(1, 1, 1, 4, {1, 1}), MergeVerdict::older, 5},
      {"newer version", {origin_v5}, members.entry(1, 1, 1, 6, {3, 1}), MergeVerdict::taken, 6},
      {"another system's entry before the question",
       {},
       members.entry(1, 1, 2, 3, {0, 4}),
       MergeVerdict::taken,
       3},
      {"unknown system", {}, stranger.entry(1, 1, 9, 3, {0, 4}), MergeVerdict::unknown_system, 0},
      {"unknown origin of a question",
       {},
       stranger.entry(9, 1, 9, 3, {1, 0}),
       MergeVerdict::unknown_system,
       0},
      {"bad signature",
       {origin_v5},
       tampered(members.entry(1, 1, 1, 6, {3, 1})),
       MergeVerdict::bad_signature,
       5},
      {"signed by another member",
       {},
       [] {
         PollEntry e = members.entry(1, 1, 2, 3, {1, 0});
         sign_entry(TestNetwork, e, members.secret_keys.at(test_address(1)));
         return e;
       }(),
       MergeVerdict::bad_signature,
       0},
      {"this system's own entry",
       {},
       members.entry(1, 1, 3, 99, {1, 0}),
       MergeVerdict::own_entry,
       0},
      {"question text on a non-origin entry",
       {},
       non_origin_with_text(members),
       MergeVerdict::malformed,
       0},
      {"changed question text",
       {origin_v5},
       text_changed(members.entry(1, 1, 1, 6, {2, 1}), members),
       MergeVerdict::changed_text,
       5},
      {"an own answer added on the origin",
       {origin_v5},
       members.entry(1, 1, 1, 6, {2, 1, 1}, false, {"Yes", "No", "Maybe"}),
       MergeVerdict::taken,
       6},
      {"answers dropped on the origin",
       {origin_v5},
       members.entry(1, 1, 1, 6, {2}, false, {"Yes"}),
       MergeVerdict::changed_text,
       5},
      {"closed question",
       {origin_v5},
       members.entry(1, 1, 1, 7, {2, 1}, true),
       MergeVerdict::taken,
       7},
      {"closed question reopened",
       {origin_v5, members.entry(1, 1, 1, 7, {2, 1}, true)},
       members.entry(1, 1, 1, 8, {2, 1}),
       MergeVerdict::reopened,
       7},
      {"older open entry after the closing",
       {origin_v5, members.entry(1, 1, 1, 7, {2, 1}, true)},
       origin_v5,
       MergeVerdict::older,
       7},
      {"another system's entry on a closed question",
       {members.entry(1, 1, 1, 7, {2, 1}, true)},
       members.entry(1, 1, 2, 4, {1, 1}),
       MergeVerdict::taken,
       4},
  };
  for (const MergeCase& c : cases) {
    PollState state;
    const MergeRules rules = members.rules(3);
    for (const PollEntry& e : c.before) {
      ASSERT_EQ(merge_entry(state, e, rules), MergeVerdict::taken) << c.name;
    }
    EXPECT_EQ(merge_entry(state, c.entry, rules), c.verdict) << c.name;
    std::uint64_t version = 0;
    auto q = state.questions.find(c.entry.id);
    if (q != state.questions.end()) {
      auto e = q->second.entries.find(c.entry.system);
      if (e != q->second.entries.end()) version = e->second.version;
    }
    EXPECT_EQ(version, c.version_after) << c.name;
  }
}

TEST(Merge, SignatureCoversTheNetworkName) {
  PollEntry e = members.entry(1, 1, 1, 5, {2, 1});
  EXPECT_EQ(check_entry_signature(TestNetwork, e, members.public_keys), SignatureCheck::good);
  EXPECT_EQ(check_entry_signature("othernet", e, members.public_keys), SignatureCheck::bad);
}

// Files as a hub relays them: each carries some entries of every system's
// history, so the same entries come many times, in every order.
TEST(Merge, AnyOrderAndDuplicationGiveTheSameState) {
  std::vector<std::vector<PollEntry>> files;
  for (std::uint64_t v = 1; v <= 4; ++v) {
    std::vector<PollEntry> file;
    for (std::uint32_t serial = 1; serial <= 3; ++serial) {
      std::vector<std::string> answers = {"Yes", "No"};
      std::vector<std::uint32_t> counts = {static_cast<std::uint32_t>(v), 1};
      if (v >= 3) {
        answers.push_back("Maybe");
        counts.push_back(static_cast<std::uint32_t>(v - 2));
      }
      file.push_back(members.entry(1, serial, 1, v, counts, serial == 3 && v == 4, answers));
      file.push_back(members.entry(1, serial, 2, v * 10, {static_cast<std::uint32_t>(v), 0}));
      file.push_back(members.entry(2, serial, 2, v, {0, static_cast<std::uint32_t>(v)}, false));
    }
    files.push_back(file);
  }
  const MergeRules rules = members.rules(3);
  PollState expected;
  for (const auto& file : files) {
    for (const PollEntry& e : file) merge_entry(expected, e, rules);
  }
  ASSERT_EQ(expected.questions.size(), 6u);

  std::mt19937 random(20261224);
  for (int round = 0; round < 200; ++round) {
    std::vector<const std::vector<PollEntry>*> delivered;
    for (const auto& file : files) {
      const int copies = 1 + static_cast<int>(random() % 3);
      for (int c = 0; c < copies; ++c) delivered.push_back(&file);
    }
    std::shuffle(delivered.begin(), delivered.end(), random);
    PollState state;
    for (const auto* file : delivered) {
      std::vector<PollEntry> entries = *file;
      std::shuffle(entries.begin(), entries.end(), random);
      for (const PollEntry& e : entries) merge_entry(state, e, rules);
    }
    ASSERT_EQ(state, expected) << "round " << round;
  }
}

}  // namespace
