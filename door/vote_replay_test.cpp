// A vote a door left half done, as the next program to open the pair finds
// it: finished whatever the door had written, once only, and an intent that
// proves nothing moved aside with the pair untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/booth_open.h"
#include "common/vote_intent.h"
#include "door/testing/door_fixtures.h"

namespace {

// The record put at position 0 of the booth file: the question without Ann's vote, with it
// counted, or a different question altogether.
enum class Booth { before, after, other };
// Where Ann's voter record lies and whether it has her mark. The first two put it at position 1,
// where the intent says it is; elsewhere puts it at 0, missing leaves it out, and no_voter_file
// writes no voter file.
enum class Caller { marked, clear, elsewhere, missing, no_voter_file };
// What stands at the intent's name. The link and second_name cases lead to whole, undamaged bytes,
// so there the kind of directory entry alone must be enough for the intent to be moved aside.
enum class Intent { whole, damaged, cut, link, second_name, directory };

struct Case {
  const char* what;
  Booth booth;
  Caller caller;
  Intent intent;
  bool finished;  // else moved aside, nothing changed
};

// A vote writes its count before its mark. The question may therefore be found in its before or
// its after state and still be finished, but a mark beside the before count fits no stopping point
// of that order and proves nothing.
const Case cases[] = {
    {"stopped before its count", Booth::before, Caller::clear, Intent::whole, true},
    {"stopped between count and mark", Booth::after, Caller::clear, Intent::whole, true},
    {"stopped after both", Booth::after, Caller::marked, Intent::whole, true},
    {"the caller found elsewhere by name", Booth::after, Caller::elsewhere, Intent::whole, true},
    {"the caller no longer in the voter file", Booth::before, Caller::missing, Intent::whole, true},
    {"the voter file gone", Booth::after, Caller::no_voter_file, Intent::whole, true},
    {"another question at the position", Booth::other, Caller::clear, Intent::whole, false},
    {"a mark without its count", Booth::before, Caller::marked, Intent::whole, false},
    {"a damaged intent", Booth::after, Caller::clear, Intent::damaged, false},
    {"a cut intent", Booth::after, Caller::clear, Intent::cut, false},
    {"a link at the intent's name", Booth::after, Caller::clear, Intent::link, false},
    {"a second name of another file at the intent's", Booth::after, Caller::clear,
     Intent::second_name, false},
    {"a directory at the intent's name", Booth::after, Caller::clear, Intent::directory, false},
};

// The vote adds one to the first answer, 1 to 2. The 1 already there is Voter 0's, so the totals
// and the marks agree once Ann's vote is finished.
const BoothRecord before = make_booth("Alpha?", {"Yes", "No"}, {1, 0});
const BoothRecord after = make_booth("Alpha?", {"Yes", "No"}, {2, 0});
const BoothRecord second = make_booth("Beta?", {"Yes", "No"}, {0, 0});

// Opens for reading only, yet the open first settles a leftover intent and reports that in
// `settled`. The file is closed again so that a second call is a fresh open.
BoothOpened open_pair(const BoardFiles& files) {
  DosFile file;
  const BoothOpened opened = open_booth_file(files, BoothUse::read, tool_open_wait(), file);
  dos_close(file);
  return opened;
}

// The booths' totals against the marks in the voter file: Ann's mark for
// question 1, and whether every count has its marks.
bool counts_agree(const std::string& booths, const std::string& voters, bool& ann_marked) {
  ann_marked = false;
  bool agree = true;
  // The position p serves twice: it finds the question in the booth file and its mark in each
  // voter's record. The booth bytes must be whole records.
  for (std::size_t p = 0; p * BoothRecordSize < booths.size(); ++p) {
    const BoothRecord record =
        decode_booth(reinterpret_cast<const std::uint8_t*>(booths.data()) + p * BoothRecordSize);
    int marks = 0;
    // Stops before a partial record at the end, which is too short to decode.
    for (std::size_t at = 0; at + VoterRecordSize <= voters.size(); at += VoterRecordSize) {
      const VoterRecord voter =
          decode_voter(reinterpret_cast<const std::uint8_t*>(voters.data()) + at);
      if (voter.voted[p] == 0) continue;
      ++marks;
      if (p == 0 && field_text(voter.voter_name) == "Ann Caller") ann_marked = true;
    }
    agree = agree && marks == record.total_votes;
  }
  return agree;
}

// Each case builds its pair and intent in a directory of its own, opens the pair once to settle
// the intent, checks the result, then opens it again to see that nothing more happens.
TEST(VoteReplay, AVoteLeftHalfDoneIsFinishedOnceOrItsIntentMovedAside) {
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string booth = dir.file("TALLYBOX.QST");
    const std::string voter = dir.file("TALLYBOX.USR");
    const BoardFiles files = board_files(booth, voter);
    const BoothRecord& first = c.booth == Booth::before  ? before
                               : c.booth == Booth::after ? after
                                                         : second;
    write_bytes(booth, booth_file_bytes({first, second}));
    // Voter 0 voted on question 1 before Ann; the vote is Ann's, found at 1.
    const bool ann_marked = c.caller == Caller::marked;
    // Marks count from 0, so {0} is the mark for question 1.
    const VoterRecord ann = make_voter(
        "Ann Caller", ann_marked ? std::initializer_list<int>{0} : std::initializer_list<int>{});
    const VoterRecord voter0 = make_voter("Voter 0", {0});
    switch (c.caller) {
      case Caller::elsewhere:
        // The intent says position 1, but Voter 0 is there now. The finish has to go by name, or
        // the mark would land on the wrong voter.
        write_bytes(voter, voter_bytes(ann) + voter_bytes(voter0));
        break;
      case Caller::missing:
        // The seven stray bytes stand for an interrupted write. Ann's record has to be added
        // without leaving them in front of it, which the whole-record size check below confirms.
        write_bytes(voter, voter_bytes(voter0) + "partial");
        break;
      case Caller::no_voter_file:
        break;
      default:
        write_bytes(voter, voter_bytes(voter0) + voter_bytes(ann));
    }
    std::uint8_t bytes[VoteIntentSize];
    // The intent carries question 0, voter position 1, the name and both states of the question,
    // which gives the open enough to tell how far the vote got.
    encode_vote_intent(make_vote_intent(0, 1, ann.voter_name, before, after), bytes);
    std::string intent(reinterpret_cast<const char*>(bytes), sizeof bytes);
    // A single flipped bit must be enough for the intent to be refused.
    if (c.intent == Intent::damaged) intent[300] ^= 1;
    if (c.intent == Intent::cut) intent.resize(600);
    if (c.intent == Intent::link) {
      write_bytes(dir.file("elsewhere"), intent);
      ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), files.vote_intent.c_str()), 0);
    } else if (c.intent == Intent::second_name) {
      write_bytes(dir.file("elsewhere"), intent);
      ASSERT_EQ(::link(dir.file("elsewhere").c_str(), files.vote_intent.c_str()), 0);
    } else if (c.intent == Intent::directory) {
      ASSERT_EQ(::mkdir(files.vote_intent.c_str(), 0700), 0);
    } else {
      write_bytes(files.vote_intent, intent);
    }
    // Taken before the open, so that the moved-aside cases can show that both files kept their
    // exact bytes.
    const std::string booths = read_bytes(booth);
    const std::string voters = read_bytes(voter);

    const BoothOpened opened = open_pair(files);
    // The open succeeds in every case: an intent that proves nothing does not keep the pair from
    // being used.
    EXPECT_TRUE(opened.ok()) << c.what << ": " << opened.refusal;
    // Must hold before going on, since settled[0] is read below.
    ASSERT_EQ(opened.settled.size(), 1u) << c.what;
    // The state is none both for a record marked done and for no record at all, so the existence
    // check that follows tells the two apart.
    EXPECT_EQ(vote_record_state(files.vote_intent), VoteRecordState::none) << c.what;
    // A finished record is kept, marked done; one that proves nothing is gone.
    EXPECT_EQ(file_exists(files.vote_intent), c.finished) << c.what;
    const std::string aside = dir.file("TALLYBOX.K01");
    if (c.finished) {
      EXPECT_NE(opened.settled[0].find("Finished the vote on question 1 by Ann Caller"),
                std::string::npos)
          << c.what << ": " << opened.settled[0];
      // The same bytes are expected whether the count was already written or not. Counting again
      // from the after state would give 3 instead of 2.
      EXPECT_EQ(read_bytes(booth), booth_file_bytes({after, second})) << c.what;
      bool marked = false;
      // For the missing voter file this is false: the total is 2, but only Ann's mark is there.
      const bool agree = counts_agree(read_bytes(booth), read_bytes(voter), marked);
      // (Without a voter file the earlier vote's mark is gone with it.)
      EXPECT_TRUE(agree || c.caller == Caller::no_voter_file) << c.what;
      EXPECT_TRUE(marked) << c.what;
      EXPECT_EQ(read_bytes(voter).size() % VoterRecordSize, 0u) << c.what;
      EXPECT_FALSE(file_exists(aside)) << c.what;
    } else {
      EXPECT_NE(opened.settled[0].find("moved aside to \"" + aside + "\""), std::string::npos)
          << c.what << ": " << opened.settled[0];
      EXPECT_EQ(read_bytes(booth), booths) << c.what;
      EXPECT_EQ(read_bytes(voter), voters) << c.what;
      struct stat moved {};
      // Uses lstat so that a link is looked at itself, not the file it leads to. The link must
      // have been moved as a link, not replaced by a copy of its target.
      EXPECT_EQ(::lstat(aside.c_str(), &moved), 0) << c.what;
      if (c.intent == Intent::link) {
        EXPECT_TRUE(S_ISLNK(moved.st_mode)) << c.what;
      }
    }
    // Once finished, the next opens change nothing.
    const std::string booths_now = read_bytes(booth);
    const std::string voters_now = read_bytes(voter);
    // An empty list means the open found nothing to settle. A replay that ran twice would show up
    // here or in the bytes compared below.
    EXPECT_TRUE(open_pair(files).settled.empty()) << c.what;
    EXPECT_EQ(read_bytes(booth), booths_now) << c.what;
    EXPECT_EQ(read_bytes(voter), voters_now) << c.what;
  }
}

// The record stays between votes: marked done, or empty as a make stopped
// before its first write leaves it, it is no leftover, and no open touches
// it or the pair.
TEST(VoteReplay, ARecordMarkedDoneOrEmptyIsLeftAsItIs) {
  for (const bool empty : {false, true}) {
    ScratchDir dir;
    const std::string booth = dir.file("TALLYBOX.QST");
    const std::string voter = dir.file("TALLYBOX.USR");
    const BoardFiles files = board_files(booth, voter);
    write_bytes(booth, booth_file_bytes({before, second}));
    // Ann has no mark and the booth has the before count, so a replay made by mistake would change
    // both files and be noticed.
    write_bytes(voter, voter_bytes(make_voter("Ann Caller", {})));
    if (empty) {
      write_bytes(files.vote_intent, "");
    } else {
      std::uint8_t bytes[VoteIntentSize];
      encode_vote_intent(make_vote_intent(0, 0, "Ann Caller", before, after), bytes);
      write_bytes(files.vote_intent,
                  std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
      // Checks that the record is pending first, so that the later none is known to come from
      // marking it done.
      ASSERT_EQ(vote_record_state(files.vote_intent), VoteRecordState::pending);
      ASSERT_TRUE(mark_vote_done(files.vote_intent));
    }
    EXPECT_EQ(vote_record_state(files.vote_intent), VoteRecordState::none) << empty;
    // The record's own bytes are compared too, since an open that rewrote or cleared it would
    // otherwise pass.
    const std::string record = read_bytes(files.vote_intent);
    const std::string booths = read_bytes(booth);
    const std::string voters = read_bytes(voter);
    EXPECT_TRUE(open_pair(files).settled.empty()) << empty;
    EXPECT_EQ(read_bytes(files.vote_intent), record) << empty;
    EXPECT_EQ(read_bytes(booth), booths) << empty;
    EXPECT_EQ(read_bytes(voter), voters) << empty;
    EXPECT_FALSE(file_exists(dir.file("TALLYBOX.K01"))) << empty;
  }
}

}  // namespace
