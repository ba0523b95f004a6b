// Whole calls through the question chooser: paging, selectors, the shrinking
// list, booth files of more than 200 records, and a booth file held by
// another program.
#include "door/question_chooser.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <thread>

#include "door/testing/door_call.h"
#include "platform/dos_file.h"

namespace {

class ChooserTest : public DoorCall {
 protected:
  void SetUp() override {
    DoorCall::SetUp();
    write_drop_file({});
  }

  void write_questions(int count) {
    std::vector<BoothRecord> records;
    for (int i = 1; i <= count; ++i) {
      records.push_back(make_booth("Question " + std::to_string(i) + "?", {"Yes", "No"}, {1, 0}));
    }
    write_booths(records);
  }
};

TEST_F(ChooserTest, SeventeenFitOnOneScreenAndTheEighteenthIsOnTheNext) {
  write_questions(17);
  const CallResult one = play("\rVQQ");
  EXPECT_NE(one.sent.find("H. Question 17?\n\r\n\r[Screen 1]  Choose a question or [Q]uit.\n\r"),
            std::string::npos);

  write_questions(18);
  // N to screen 2; I and 0 are no selectors; 1 picks the eighteenth question.
  const CallResult two = play("\rVnI01Q\rQ");
  EXPECT_NE(two.sent.find("H. Question 17?\n\r\n\r[Screen 1]  Choose a question or [N]ext "
                          "screen, [Q]uit.\n\r"),
            std::string::npos);
  EXPECT_NE(two.sent.find("1. Question 18?\n\r\n\r[Screen 2]  Choose a question or [P]revious "
                          "screen, [Q]uit.\n\r"),
            std::string::npos);
  EXPECT_EQ(count_of(two.sent, "[Screen "), 2);  // ignored keys draw nothing
  EXPECT_NE(two.sent.find(" Question: Question 18?"), std::string::npos);

  // P goes back; a second P on screen 1 is ignored.
  const CallResult back = play("\rVNppQQ");
  EXPECT_EQ(count_of(back.sent, "[Screen 1]"), 2);
}

TEST_F(ChooserTest, AfterTheLastScreenEmptiesTheListOpensOneScreenEarlier) {
  write_questions(18);
  // Vote on question 18, the only entry of screen 2; the results follow.
  const CallResult call = play("\rVN11\r\rQQ");
  const std::size_t vote = call.sent.find(" Question: Question 18?");
  ASSERT_NE(vote, std::string::npos);
  EXPECT_NE(call.sent.find("[Screen 1]", vote), std::string::npos);
  EXPECT_EQ(call.sent.find("[Screen 2]", vote), std::string::npos);
}

TEST_F(ChooserTest, RecordsAfterTheTwoHundredthAreNeverOffered) {
  std::vector<BoothRecord> records(MaxBoothRecords, make_booth("Listed?", {"Yes"}, {1}));
  for (int i = 0; i < 5; ++i) records.push_back(make_booth("Beyond?", {"Yes"}, {1}));
  write_booths(records);
  // Delete lists every question: 200 entries make 12 screens.
  std::string keys = "\rD";
  for (int i = 0; i < 12; ++i) keys += "N";
  const CallResult call = play(keys + "QQ", {"-DEL"});
  EXPECT_NE(call.sent.find("[Screen 12]"), std::string::npos);
  EXPECT_EQ(call.sent.find("[Screen 13]"), std::string::npos);
  EXPECT_EQ(call.sent.find("Beyond?"), std::string::npos);
}

// Another program holds the booth file open with its share lock until told
// to let go (or until the test ends).
class Holder {
 public:
  explicit Holder(const std::string& name) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only the parent may keep the write end, or the read below never ends.
      ::close(release[1]);
      ::close(ready[0]);
      DosFile file;
      char byte = dos_open(name, "r+b", file) == DosStatus::ok ? 'y' : 'n';
      (void)!::write(ready[1], &byte, 1);
      (void)!::read(release[0], &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char byte = 0;
    held_ = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    ::close(ready[0]);
  }
  ~Holder() { let_go(); }
  bool held() const { return held_; }
  void let_go() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

TEST_F(ChooserTest, ABoothFileHeldByAnotherProgramForTooLongCountsAsNoQuestions) {
  write_questions(1);
  Holder holder(booth_file());
  ASSERT_TRUE(holder.held());
  // The call's clock is scripted: the twenty seconds pass at once.
  const CallResult call = play("\rV\rQ");
  EXPECT_NE(call.sent.find("\n\rNo questions have been created so far.\n\r"), std::string::npos);
  EXPECT_EQ(call.errorlevel, 0);
}

TEST_F(ChooserTest, AVoterFileHeldByAnotherProgramEndsTheCallAtStartUp) {
  write_bytes(voter_file(), voter_bytes(make_voter("Ann Caller")));
  Holder holder(voter_file());
  ASSERT_TRUE(holder.held());
  const CallResult call = play("\r");
  EXPECT_EQ(call.errorlevel, 1);
  EXPECT_NE(call.sent.find("Unable to access user file. File may be locked or full.\n\r"),
            std::string::npos);
}

TEST_F(ChooserTest, ABoothFileHeldForAMomentIsUsedOnceItIsFree) {
  write_questions(1);
  Holder holder(booth_file());
  ASSERT_TRUE(holder.held());
  std::thread release([&] {
    ::usleep(200 * 1000);
    holder.let_go();
  });
  scripted_clock = false;
  const CallResult call = play("\rVQQ");
  release.join();
  EXPECT_NE(call.sent.find("1. Question 1?\n\r"), std::string::npos);
}

TEST_F(ChooserTest, ABoothFileHeldTooLongIsNamedWithItsReasonForTheSysop) {
  // The caller's texts stay as they are; the sysop reads which file and why.
  write_questions(1);
  Holder holder(booth_file());
  ASSERT_TRUE(holder.held());
  scripted_clock = false;
  const CallResult call = play("\rV\rQ", {}, 1);
  EXPECT_NE(call.sent.find("No questions have been created so far."), std::string::npos);
  const auto log = log_texts();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
    return line.find(booth_file()) != std::string::npos &&
           line.find("held by another program") != std::string::npos;
  })) << testing::PrintToString(log);
}

}  // namespace
