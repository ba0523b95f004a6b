// One vote as one transaction, on the files as other programs left them: the
// outcome, the booth file, the voter file and the caller's record afterwards.
#include "common/vote_commit.h"

#include <gtest/gtest.h>

#include "common/vote_intent.h"
#include "door/testing/door_fixtures.h"

namespace {

// One vote already sits in slot 0, so a vote for the default answer_slot of 0 shows as 1 becoming
// 2, and a count written from zero would be noticed.
const BoothRecord lunch = make_booth("Lunch?", {"Soup", "Salad"}, {1, 0});
const BoothRecord colour = make_booth("Colour?", {"Red", "Blue"});
// Mark 5 gives this record content of its own, so a write that strays onto a neighbour shows when
// the whole voter file is compared.
const VoterRecord ann = make_voter("Ann Caller", {5});
const VoterRecord cy = make_voter("Cy Caller");

// Replaces the leading vote counts and makes the total their sum, so that an expected record
// cannot disagree with itself: {2, 0} gives a total of 2. Slots past the end of the list keep what
// the record had.
BoothRecord with_votes(BoothRecord record, std::initializer_list<int> votes) {
  int k = 0;
  record.total_votes = 0;
  for (int v : votes) {
    record.votes[k++] = static_cast<std::int16_t>(v);
    record.total_votes = static_cast<std::int16_t>(record.total_votes + v);
  }
  return record;
}

// A record's place in the list is its position in the file, the number that caller_at and
// caller_at_after use: in {ann, cy, bob}, Bob is at 2.
std::string voters(std::initializer_list<VoterRecord> records) {
  std::string bytes;
  for (const VoterRecord& record : records) bytes += voter_bytes(record);
  return bytes;
}

// Compared by its text, because voter_file is a std::string; no row may use this text as real file
// content.
const char* const NoFile = "(none)";

// One row: the state before the vote, the outcome, and the state after it. A refused vote must
// repeat its starting files in booth_after and voters_after, since both files are compared whole.
struct Case {
  const char* what;
  BoothRecord seen;     // question 0 as the caller saw it
  BoothRecord on_disk;  // question 0 as the booth file holds it now
  std::string voter_file;
  std::int16_t caller_at;  // where the caller was found before
  std::string own_answer;
  VoteOutcome outcome;
  BoothRecord booth_after;
  std::string voters_after;
  std::int16_t caller_at_after;
};

TEST(VoteCommit, EveryOutcomeOnTheFilesAsOtherProgramsLeftThem) {
  // The rows without an own answer vote for slot 0, so Lunch goes from {1, 0} to {2, 0} and its
  // total from 1 to 2.
  const BoothRecord counted = with_votes(lunch, {2, 0});
  // On disk Bob has mark 1 alone, while the copy handed to commit_vote also has mark 7. The rows
  // thereby tell marks taken from the file from marks taken from the copy.
  const VoterRecord bob = make_voter("Bob Caller", {1});
  const auto bob_with = [](std::initializer_list<int> marks) {
    return make_voter("Bob Caller", marks);
  };
  // The added answer takes the first free slot, 2, with one vote of its own; the earlier vote for
  // Soup stays, so the total is 1 + 1 = 2.
  BoothRecord own = lunch;
  own.answer_count = 3;
  set_field_text(own.answers[2], "Pizza");
  own.votes[2] = 1;
  own.total_votes = 2;
  BoothRecord fifteen = make_booth(
      "Digits?", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"});
  // 32767 is the most an int16_t holds. One more would wrap to a negative count, so the expected
  // record is unchanged while the voter's mark is still stored.
  const BoothRecord busy = make_booth("Busy?", {"Yes", "No"}, {32767, 0}, 32767);
  // The caller was found at position 1 in each row, and the voter file then puts Bob there,
  // elsewhere or nowhere. This drives the lookup through the old position, the name, and a new
  // record at the end.
  const Case cases[] = {
      {"the caller where found before", lunch, lunch, voters({ann, bob}), 1, "",
       VoteOutcome::counted, counted, voters({ann, bob_with({0, 1})}), 1},
      // PACK moved the caller's marks meanwhile: the mark joins the file's.
      {"marks moved since the list", lunch, lunch, voters({ann, bob_with({2, 3})}), 1, "",
       VoteOutcome::counted, counted, voters({ann, bob_with({0, 2, 3})}), 1},
      {"the caller moved up", lunch, lunch, voters({bob, ann}), 1, "", VoteOutcome::counted,
       counted, voters({bob_with({0, 1}), ann}), 0},
      {"the caller moved down", lunch, lunch, voters({ann, cy, cy, bob}), 1, "",
       VoteOutcome::counted, counted, voters({ann, cy, cy, bob_with({0, 1})}), 3},
      // Reset and made anew by other callers: a record of the caller's own
      // with this mark alone, at the end, over a partial record.
      {"the caller gone", lunch, lunch, voters({ann, cy}), 1, "", VoteOutcome::counted, counted,
       voters({ann, cy, bob_with({0})}), 2},
      {"the file cut short", lunch, lunch, voters({ann}) + "partial", 1, "", VoteOutcome::counted,
       counted, voters({ann, bob_with({0})}), 1},
      {"the voter file gone", lunch, lunch, NoFile, 1, "", VoteOutcome::counted, counted,
       voters({bob_with({0})}), 0},
      {"an own answer", lunch, lunch, voters({ann, bob}), 1, "Pizza", VoteOutcome::counted, own,
       voters({ann, bob_with({0, 1})}), 1},
      {"a full counter stays full", busy, busy, voters({ann, bob}), 1, "", VoteOutcome::counted,
       busy, voters({ann, bob_with({0, 1})}), 1},
      {"another question at the position", lunch, colour, voters({ann, bob}), 1, "",
       VoteOutcome::question_moved, colour, voters({ann, bob}), 1},
      {"voted already, by the file", lunch, lunch, voters({ann, bob_with({0})}), 1, "",
       VoteOutcome::voted_already, lunch, voters({ann, bob_with({0})}), 1},
      {"no room for an own answer", fifteen, fifteen, voters({ann, bob}), 1, "Sixteen",
       VoteOutcome::answers_full, fifteen, voters({ann, bob}), 1},
  };
  // A fresh directory for each row keeps one row's voter file and vote record from reaching the
  // next.
  for (const Case& c : cases) {
    ScratchDir dir;
    const BoardFiles files = board_files(dir.file("TALLYBOX.QST"), dir.file("TALLYBOX.USR"));
    // The second question must come back byte for byte, which catches a count written at the wrong
    // offset or a booth file whose length changed.
    write_bytes(files.booth, booth_bytes(c.on_disk) + booth_bytes(colour));
    if (c.voter_file != NoFile) write_bytes(files.voter, c.voter_file);
    const OpenWait wait{0, nullptr, nullptr, nullptr, nullptr};
    BoothRecord record = c.seen;
    // Mark 7 is in none of the voter files, so it must be gone from both the stored record and
    // `caller` after a counted vote.
    VoterRecord caller = make_voter("Bob Caller", {1, 7});  // the list's copy
    std::int16_t caller_at = c.caller_at;
    VoteChoice choice;
    choice.own_answer = c.own_answer;
    const VoteCommitted committed =
        commit_vote(VoteBoard{files, nullptr, wait, nullptr}, 0, choice, record, caller, caller_at);
    EXPECT_EQ(committed.outcome, c.outcome) << c.what;
    EXPECT_EQ(read_bytes(files.booth), booth_bytes(c.booth_after) + booth_bytes(colour)) << c.what;
    EXPECT_EQ(read_bytes(files.voter),
              c.voter_file == NoFile && c.outcome != VoteOutcome::counted ? "" : c.voters_after)
        << c.what;
    // Checked for refusals too: there the position stays 1, where the caller still is.
    EXPECT_EQ(caller_at, c.caller_at_after) << c.what;
    // After a counted vote the caller's copies must match the files, or a door that goes on using
    // them would show the old counts and marks. The expected voter record is taken at the new
    // caller_at, so a wrong position fails here as well.
    if (c.outcome == VoteOutcome::counted) {
      EXPECT_EQ(voter_bytes(caller), voter_bytes(voter_at(c.voters_after, caller_at))) << c.what;
      EXPECT_EQ(booth_bytes(record), booth_bytes(c.booth_after)) << c.what;
    }
    // Whatever came of it, nothing is left pending.
    EXPECT_EQ(vote_record_state(files.vote_intent), VoteRecordState::none) << c.what;
  }
}

// Room for a new voter record has to be settled before the count is written; otherwise the booth
// file would hold a vote without a mark.
TEST(VoteCommit, AFullVoterFileWithoutTheCallerStoresNoCount) {
  ScratchDir dir;
  const BoardFiles files = board_files(dir.file("TALLYBOX.QST"), dir.file("TALLYBOX.USR"));
  write_bytes(files.booth, booth_bytes(lunch));
  std::string full;
  full.reserve(static_cast<std::size_t>(MaxVoterRecords) * VoterRecordSize);
  // The names are plain numbers, so the search by name cannot find Bob Caller and the only way on
  // would be a record past the limit.
  for (int i = 0; i < MaxVoterRecords; ++i) full += voter_bytes(make_voter(std::to_string(i)));
  write_bytes(files.voter, full);
  const OpenWait wait{0, nullptr, nullptr, nullptr, nullptr};
  BoothRecord record = lunch;
  VoterRecord caller = make_voter("Bob Caller", {3});
  // Record 1 exists but belongs to the voter named "1", so a lookup trusting the position without
  // comparing the name would mark a stranger.
  std::int16_t caller_at = 1;
  EXPECT_EQ(commit_vote(VoteBoard{files, nullptr, wait, nullptr}, 0, VoteChoice{}, record, caller,
                        caller_at)
                .outcome,
            VoteOutcome::voters_full);
  EXPECT_EQ(read_bytes(files.booth), booth_bytes(lunch));
  EXPECT_EQ(read_bytes(files.voter).size(), full.size());
}

TEST(VoteCommit, HeldFilesStopTheVoteBeforeItsCount) {
  // One round for each file. With the voter file held, the booth file can still be opened, and its
  // unchanged bytes show that the voter file is opened before the count is written.
  for (const bool booths_held : {true, false}) {
    ScratchDir dir;
    const BoardFiles files = board_files(dir.file("TALLYBOX.QST"), dir.file("TALLYBOX.USR"));
    write_bytes(files.booth, booth_bytes(lunch));
    write_bytes(files.voter, voters({ann}));
    DosFile holder;
    // Asserted rather than expected: without this hold the vote would simply succeed and the
    // checks below would say nothing about held files.
    ASSERT_EQ(dos_open(booths_held ? files.booth : files.voter, "r+b", holder), DosStatus::ok);
    const OpenWait wait{0, nullptr, nullptr, nullptr, nullptr};
    BoothRecord record = lunch;
    VoterRecord caller = ann;
    std::int16_t caller_at = 0;
    const VoteCommitted committed = commit_vote(VoteBoard{files, nullptr, wait, nullptr}, 0,
                                                VoteChoice{}, record, caller, caller_at);
    // The hold has to outlast commit_vote; let go earlier, both files would be free for the vote.
    dos_close(holder);
    EXPECT_EQ(committed.outcome,
              booths_held ? VoteOutcome::booths_not_opened : VoteOutcome::voters_not_opened);
    EXPECT_EQ(committed.failure.name, booths_held ? files.booth : files.voter);
    EXPECT_EQ(read_bytes(files.booth), booth_bytes(lunch));
    EXPECT_EQ(read_bytes(files.voter), voters({ann}));
  }
}

}  // namespace
