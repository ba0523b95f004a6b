/*
 * Runs merge_entry through a table of single cases, checking the verdict and also what the state
 * holds afterwards. Each case begins with an empty state, merges its earlier entries, which must
 * all be taken, and then the entry under test. The helpers alter a valid entry with or without
 * signing it again, which decides whether the signature can be the reason for a refusal. A second
 * test shows that a signature holds only for the network and base it was made for.
 */
#include "net/merge.h"

#include <gtest/gtest.h>

#include "net/testing/network_members.h"

namespace {

// Systems 1 (origin of the questions), 2 and 3 are members; 9 signs with a
// key nobody knows.
const TestMembers members{1, 2, 3};
const TestMembers stranger{9};

// Leaves the old signature in place. The entry needs at least one count, and the sum must stay
// within 32767: 3 becomes 103, so the range check passes and the signature alone decides.
PollEntry tampered(PollEntry e) {
  e.counts[0] += 100;
  return e;
}

// Signs after the change, so that a refusal comes from the rule under test and not from a stale
// signature. `change` is a plain function pointer: the lambdas given to it cannot capture
// anything.
PollEntry resigned(PollEntry e, void (*change)(PollEntry&)) {
  change(e);
  members.sign(e);
  return e;
}

struct MergeCase {
  const char* name;
  std::vector<PollEntry> before;  // merged first, all taken
  PollEntry entry;
  MergeVerdict verdict;
  // A refused entry must leave what was held: the tampered version 6 over version 5 still expects
  // 5.
  std::uint64_t version_after;  // of entry.system's entry; 0: none
};

TEST(Merge, TableOfCases) {
  const PollEntry origin_v5 = members.entry(1, 1, 1, 5, {2, 1});
  // Given without counts, since a closing that carries any is malformed.
  const PollEntry closed_v7 = members.entry(1, 1, 1, 7, {}, true);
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
      {"this system's own entry, come back from the network",
       {},
       members.entry(1, 1, 3, 99, {1, 0}),
       MergeVerdict::taken,
       99},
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
         // Replaces system 2's signature with one made by system 1's key. Both systems are known,
         // so the verdict is a bad signature and not an unknown system.
         sign_entry(TestNetwork, TestBase, e, members.secret_keys.at(test_address(1)));
         return e;
       }(),
       MergeVerdict::bad_signature,
       0},
      {"question text on a non-origin entry",
       {},
       resigned(members.entry(1, 1, 2, 5, {1, 1}),
                [](PollEntry& e) { e.text = QuestionText{"Q", {"Yes"}, "C", 1, false, false}; }),
       MergeVerdict::malformed,
       0},
      {"a closing from another system",
       {},
       resigned(members.entry(1, 1, 2, 5, {}), [](PollEntry& e) { e.closed = true; }),
       MergeVerdict::malformed,
       0},
      {"a closing with counts",
       {},
       resigned(closed_v7,
                [](PollEntry& e) {
                  // The total stays as it was in closed_v7, so the counts alone make this closing
                  // malformed.
                  e.counts = {1, 0};
                }),
       MergeVerdict::malformed,
       0},
      {"a range given up, on an open entry",
       {},
       resigned(origin_v5, [](PollEntry& e) { e.through = 9; }),
       MergeVerdict::malformed,
       0},
      {"a range given up by another than its origin",
       {},
       resigned(members.entry(1, 1, 2, 5, {}),
                [](PollEntry& e) {
                  // A range is allowed only on a closing, so the entry is closed as well;
                  // check_entry then refuses it at the rule that only the origin closes.
                  e.closed = true;
                  e.through = 9;
                }),
       MergeVerdict::malformed,
       0},
      {"a range given up into another incarnation",
       {},
       resigned(closed_v7, [](PollEntry& e) { e.through = make_serial(1, 9); }),
       MergeVerdict::malformed,
       0},
      {"a range given up that ends before it starts",
       {},
       resigned(members.entry(1, 5, 1, 7, {}, true), [](PollEntry& e) { e.through = 4; }),
       MergeVerdict::malformed,
       0},
      {"a count above what a record holds",
       {},
       members.entry(1, 1, 2, 3, {32768, 0}),
       MergeVerdict::count_too_large,
       0},
      {"a total above what a record holds",
       {},
       resigned(members.entry(1, 1, 2, 3, {1, 0}), [](PollEntry& e) { e.total = 40000; }),
       MergeVerdict::count_too_large,
       0},
      {"control characters in the question",
       {},
       resigned(origin_v5, [](PollEntry& e) { e.text->question = "Clear \x1b[2J"; }),
       MergeVerdict::control_bytes,
       0},
      {"control characters in an answer",
       {},
       resigned(origin_v5, [](PollEntry& e) { e.text->answers[1] = "N\ao"; }),
       MergeVerdict::control_bytes,
       0},
      {"the origin's new text, a later version",
       {origin_v5},
       resigned(members.entry(1, 1, 1, 6, {2, 1}), [](PollEntry& e) { e.text->question = "New"; }),
       MergeVerdict::taken,
       6},
      {"an own answer added on the origin",
       {origin_v5},
       members.entry(1, 1, 1, 6, {2, 1, 1}, false, {"Yes", "No", "Maybe"}),
       MergeVerdict::taken,
       6},
      {"closed question", {origin_v5}, closed_v7, MergeVerdict::taken, 7},
      {"reopened after the closing",
       {closed_v7},
       members.entry(1, 1, 1, 8, {2, 1}),
       MergeVerdict::older,
       7},
      {"older open entry after the closing", {closed_v7}, origin_v5, MergeVerdict::older, 7},
      {"another system's entry on a closed question",
       {closed_v7},
       members.entry(1, 1, 2, 4, {1, 1}),
       MergeVerdict::older,
       0},
  };
  for (const MergeCase& c : cases) {
    // A new state for each case keeps the rows independent: they can be added, removed or
    // reordered freely.
    PollState state;
    const MergeRules rules = members.rules();
    for (const PollEntry& e : c.before) {
      // ASSERT ends the whole test here, because the checks below mean nothing when the setup
      // failed. The EXPECTs below let the remaining cases run, and the name tells which row
      // failed.
      ASSERT_EQ(merge_entry(state, e, rules), MergeVerdict::taken) << c.name;
    }
    EXPECT_EQ(merge_entry(state, c.entry, rules), c.verdict) << c.name;
    // Stays 0 both when the question is not held and when it is held without an entry of this
    // system, as for system 2's entry after the closing. A row that expects a held entry therefore
    // needs a version above 0.
    std::uint64_t version = 0;
    auto q = state.questions.find(c.entry.id);
    if (q != state.questions.end()) {
      auto e = q->second.entries.find(c.entry.system);
      if (e != q->second.entries.end()) version = e->second.version;
    }
    EXPECT_EQ(version, c.version_after) << c.name;
  }
}

TEST(Merge, SignatureCoversNetworkAndBase) {
  // One entry serves all three checks, so only the network or base name handed to the check
  // differs. The signer's key is found each time, which is why a mismatch is bad and not
  // unknown_system.
  PollEntry e = members.entry(1, 1, 2, 5, {2, 1});
  EXPECT_EQ(check_entry_signature(TestNetwork, TestBase, e, members.public_keys),
            SignatureCheck::good);
  EXPECT_EQ(check_entry_signature("othernet", TestBase, e, members.public_keys),
            SignatureCheck::bad);
  EXPECT_EQ(check_entry_signature(TestNetwork, "OTHER", e, members.public_keys),
            SignatureCheck::bad);
}

}  // namespace
