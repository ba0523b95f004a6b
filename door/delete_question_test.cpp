// Whole calls of the D command.
#include "door/delete_question.h"

#include <gtest/gtest.h>

#include "door/testing/door_call.h"

namespace {

// Starts each test with two live questions and one caller, so a test can tell a change to the
// chosen record from damage to its neighbour or to the voter file.
class DeleteQuestionTest : public DoorCall {
 protected:
  BoothRecord first = make_booth("First?", {"Yes", "No"}, {3, 1});
  BoothRecord second = make_booth("Second?", {"Up", "Down"}, {0, 2});

  void SetUp() override {
    DoorCall::SetUp();
    write_booths({first, second});
    write_drop_file({});
    // The caller has voted on the first question only: both are listed.
    write_bytes(voter_file(), voter_bytes(make_voter("Ann Caller", {0})));
  }
};

TEST_F(DeleteQuestionTest, YesMarksTheRecordDeletedAndKeepsEverythingElse) {
  // The keys in order: ENTER for the opening banner, D for the command, 2 for the question, Y to
  // confirm, Q to leave the menu. -DEL clears delete_locked, which is set by default.
  const CallResult call = play("\rD2YQ", {"-DEL"});
  EXPECT_NE(call.sent.find("1. First?\n\r"), std::string::npos);
  EXPECT_NE(call.sent.find("\n\rAre you sure you want to delete the question:\n\r   Second?\n\r"
                           "[Y]es or [N]o?\n\r"),
            std::string::npos);
  BoothRecord deleted = second;
  deleted.deleted = 1;
  // Comparing whole files shows that the record keeps its position and votes, and that only its
  // deleted flag changed.
  EXPECT_EQ(read_bytes(booth_file()), booth_file_bytes({first, deleted}));
  EXPECT_EQ(read_bytes(voter_file()), voter_bytes(make_voter("Ann Caller", {0})));
  // Back at the menu at once: no message, no prompt.
  EXPECT_EQ(call.sent.find("Press [ENTER]", call.sent.find("[Y]es or [N]o?")), std::string::npos);

  // The first Q leaves the question list, the second the menu.
  const CallResult later = play("\rDQQ", {"-DEL"});
  EXPECT_EQ(later.sent.find("Second?"), std::string::npos);
}

TEST_F(DeleteQuestionTest, NoLeavesTheFileAlone) {
  const std::string before = read_bytes(booth_file());
  const CallResult call = play("\rD1NQ", {"-DEL"});
  EXPECT_EQ(call.errorlevel, 0);
  EXPECT_EQ(read_bytes(booth_file()), before);
}

TEST_F(DeleteQuestionTest, NoQuestionsFileMeansNothingToDelete) {
  ::unlink(booth_file().c_str());
  // The second ENTER answers the refusal's prompt; without it Q would be ignored there.
  const CallResult call = play("\rD\rQ", {"-DEL"});
  EXPECT_NE(call.sent.find("\n\rNo questions have been created so far.\n\r"
                           "Press [ENTER] to continue.\n\r"),
            std::string::npos);
  EXPECT_FALSE(file_exists(booth_file()));
}

}  // namespace
