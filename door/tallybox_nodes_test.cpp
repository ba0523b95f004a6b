// The built door while another program changes the booth file under it: the
// door holds no file while it waits for the caller, and counts on a fresh
// copy of the record read in the same open as the write.
#include <gtest/gtest.h>

#include "door/door_call_support.h"
#include "door/door_pty_support.h"

namespace {

class TallyboxNodesTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  PtyProgram door;
  std::size_t at = 0;

  std::string booth_file() const { return dir.file("TALLYBOX.QST"); }

  // Starts a plain caller's call and goes to the voting screen of the first
  // question.
  void open_voting_screen() {
    write_bytes(dir.file("DOOR.SYS"), door_sys_text({}));
    ASSERT_TRUE(door.start(built_program("tallybox"), {"-D" + dir.path(), "-S" + dir.path()},
                           dir.path(), {}, dir.file("stderr")));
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

}  // namespace
