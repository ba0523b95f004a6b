// The built door while another program changes the booth file under it: the
// door holds no file while it waits for the caller, and counts on a fresh
// copy of the record read in the same open as the write.
#include <gtest/gtest.h>

#include "door/testing/door_call.h"
#include "platform/testing/pty_program.h"

namespace {

class TallyboxNodesTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  PtyProgram door;
  std::size_t at = 0;

  std::string booth_file() const { return dir.file("TALLYBOX.QST"); }

  // Starts a plain caller's call and goes to the voting screen of the first
  // question.
  void open_voting_screen(const std::vector<std::string>& env = {}) {
    write_bytes(dir.file("DOOR.SYS"), door_sys_text({}));
    ASSERT_TRUE(door.start(built_program("tallybox"), {"-D" + dir.path(), "-S" + dir.path()},
                           dir.path(), env, dir.file("stderr")));
    step("to continue.", "\r");
    step("Please Select", "V");
    step("[Screen 1]", "1");
    step("Enter answer number", "");
  }

  // Waits for `text`, then types `keys`.
  void step(const std::string& text, const std::string& keys) {
    const std::size_t found = door.wait_for(text, at);
    ASSERT_NE(found, std::string::npos) << "waiting for " << text << "\n" << door.output();
    at = found;
    door.send(keys);
  }

  void leave() {
    step("Please Select", "Q");
    EXPECT_EQ(door.wait_exit(), 0);
  }
};

TEST_F(TallyboxNodesTest, VotesCountedElsewhereMeanwhileAreKeptAndShown) {
  write_bytes(booth_file(), booth_bytes(make_booth("Lunch?", {"Soup", "Salad"}, {0, 0})));
  open_voting_screen();
  // Another node counts seven votes while this caller reads the question.
  write_bytes(booth_file(), booth_bytes(make_booth("Lunch?", {"Soup", "Salad"}, {5, 2})));
  door.send("1\r");
  step("TOTAL: 8", "\r");
  step("You have voted on all the questions.", "\r");
  leave();
  EXPECT_EQ(read_bytes(booth_file()), booth_bytes(make_booth("Lunch?", {"Soup", "Salad"}, {6, 2})));
}

TEST_F(TallyboxNodesTest, AnOwnAnswerIsRefusedWhenAnotherNodeTookTheLastSlot) {
  BoothRecord record = make_booth(
      "Digits?", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"});
  record.allow_add = 1;
  write_bytes(booth_file(), booth_bytes(record));
  open_voting_screen();
  step("[A] to add your own response", "A\r");
  step("Please enter your new answer:", "");
  BoothRecord filled = record;
  filled.answer_count = 15;
  set_field_text(filled.answers[14], "theirs");
  filled.votes[14] = 1;
  filled.total_votes = 1;
  write_bytes(booth_file(), booth_bytes(filled));
  door.send("mine\r");
  step("Sorry, this question already has the maximum number of answers.", "\r");
  leave();
  EXPECT_EQ(read_bytes(booth_file()), booth_bytes(filled));
  EXPECT_EQ(voter_at(read_bytes(dir.file("TALLYBOX.USR")), 0).voted[0], 0);
}

TEST_F(TallyboxNodesTest, AQuestionDeletedMeanwhileStillTakesTheVote) {
  write_bytes(booth_file(), booth_bytes(make_booth("Lunch?", {"Soup", "Salad"}, {1, 1})));
  open_voting_screen();
  BoothRecord deleted = make_booth("Lunch?", {"Soup", "Salad"}, {1, 1});
  deleted.deleted = 1;
  write_bytes(booth_file(), booth_bytes(deleted));
  door.send("2\r");
  step("TOTAL: 3", "\r");
  // The chooser no longer lists the deleted question.
  step("You have voted on all the questions.", "\r");
  leave();
  BoothRecord counted = deleted;
  counted.votes[1] = 2;
  counted.total_votes = 3;
  EXPECT_EQ(read_bytes(booth_file()), booth_bytes(counted));
}

TEST_F(TallyboxNodesTest, PackWhileTheCallerReadsAQuestionMovesNoVoteOrMark) {
  BoothRecord gone = make_booth("Gone question", {"A", "B"});
  gone.deleted = 1;
  const BoothRecord one = make_booth("Kept question one", {"A", "B"});
  const BoothRecord two = make_booth("Kept question two", {"A", "B"});
  const BoothRecord three = make_booth("Kept question three", {"A", "B"});
  write_bytes(booth_file(), booth_file_bytes({gone, one, two, three}));
  write_bytes(dir.file("DOOR.SYS"), door_sys_text({}));
  ASSERT_TRUE(door.start(built_program("tallybox"), {"-D" + dir.path(), "-S" + dir.path()},
                         dir.path(), {}, dir.file("stderr")));
  step("to continue.", "\r");
  step("Please Select", "V");
  step("[Screen 1]", "3");  // "Kept question three", position 3
  step("Enter answer number", "1\r");
  step("TOTAL: 1", "\r");
  step("[Screen 1]", "2");  // "Kept question two", position 2
  step("Enter answer number", "");

  // The sysop packs meanwhile, as PACK leaves the files: the deleted record
  // dropped, the others one position down, the caller's mark with them.
  BoothRecord counted = three;
  counted.votes[0] = 1;
  counted.total_votes = 1;
  ASSERT_EQ(read_bytes(booth_file()), booth_file_bytes({gone, one, two, counted}));
  const std::string voter_file = dir.file("TALLYBOX.USR");
  const VoterRecord before = voter_at(read_bytes(voter_file), 0);
  ASSERT_EQ(before.voted[3], 1);
  VoterRecord packed = before;
  for (int n = 0; n + 1 < MaxBoothRecords; ++n) packed.voted[n] = before.voted[n + 1];
  packed.voted[MaxBoothRecords - 1] = 0;
  write_bytes(booth_file(), booth_file_bytes({one, two, counted}));
  write_bytes(voter_file, voter_bytes(packed));

  // Position 2 now holds the question voted on before: the vote is not
  // counted there, and the list comes back with the marks as PACK moved them.
  door.send("2\r");
  const std::size_t list = door.wait_for("[Screen 1]", at);
  ASSERT_NE(list, std::string::npos) << door.output();
  const std::string screen = door.output().substr(at, list - at);
  EXPECT_NE(screen.find("1. Kept question one"), std::string::npos) << screen;
  EXPECT_NE(screen.find("2. Kept question two"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Kept question three"), std::string::npos) << screen;
  at = list;
  door.send("Q");
  leave();
  EXPECT_EQ(read_bytes(booth_file()), booth_file_bytes({one, two, counted}));
  EXPECT_EQ(read_bytes(voter_file), voter_bytes(packed));
}

// Whether another program can open `name` now.
bool can_open(const std::string& name) {
  DosFile file;
  if (dos_open(name, "r+b", file) != DosStatus::ok) return false;
  dos_close(file);
  return true;
}

TEST_F(TallyboxNodesTest, TheBoothFileStaysHeldUntilTheVotersMarkIsWritten) {
  const BoothRecord lunch = make_booth("Lunch?", {"Soup", "Salad"}, {0, 0});
  write_bytes(booth_file(), booth_bytes(lunch));
  open_voting_screen();
  const std::string voter_file = dir.file("TALLYBOX.USR");
  DosFile voters;
  ASSERT_EQ(dos_open(voter_file, "r+b", voters), DosStatus::ok);
  door.send("1\r");
  // The door waits for the voter file with the booth file locked: a PACK
  // now would find it held, and nothing is counted yet.
  bool held = false;
  for (int i = 0; i < 500 && !held; ++i) {
    door.read_some(10);
    held = !can_open(booth_file());
  }
  ASSERT_TRUE(held) << "the booth file was never held while the door waited";
  EXPECT_EQ(read_bytes(booth_file()), booth_bytes(lunch));
  dos_close(voters);
  step("TOTAL: 1", "\r");
  step("You have voted on all the questions.", "\r");
  leave();
  BoothRecord counted = lunch;
  counted.votes[0] = 1;
  counted.total_votes = 1;
  EXPECT_EQ(read_bytes(booth_file()), booth_bytes(counted));
  EXPECT_EQ(voter_at(read_bytes(voter_file), 0).voted[0], 1);
}

TEST_F(TallyboxNodesTest, AVoterFileHeldThroughoutStoresNoCountAndLetsTheBoothFileGo) {
  const BoothRecord lunch = make_booth("Lunch?", {"Soup", "Salad"}, {0, 0});
  write_bytes(booth_file(), booth_bytes(lunch));
  open_voting_screen({"TALLY_OPEN_WAIT=1"});
  const std::string voter_file = dir.file("TALLYBOX.USR");
  DosFile voters;
  ASSERT_EQ(dos_open(voter_file, "r+b", voters), DosStatus::ok);
  door.send("2\r");
  step("Unable to access the user file.", "");
  EXPECT_TRUE(can_open(booth_file()));
  dos_close(voters);
  door.send("\r");
  leave();
  // Neither a count without its mark nor a mark without its count.
  EXPECT_EQ(read_bytes(booth_file()), booth_bytes(lunch));
  EXPECT_EQ(voter_at(read_bytes(voter_file), 0).voted[0], 0);
}

}  // namespace
