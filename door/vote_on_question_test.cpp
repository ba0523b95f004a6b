// Whole calls of the V command: the vote counted in the booth file, the mark
// in the voter file, own answers, mandatory questions and invalid entries.
#include "door/vote_on_question.h"

#include <gtest/gtest.h>

#include "door/testing/door_call.h"

namespace {

// Every test starts from two questions, Lunch? as record 0 with 3 votes in all and Colour? as
// record 1 with 4. The members are only copies in memory: a test that changes one must call
// write_booths again before the call, and can then build the expected file from the same copy.
class VoteTest : public DoorCall {
 protected:
  BoothRecord lunch = make_booth("Lunch?", {"Soup", "Salad", "Sandwich"}, {2, 0, 1});
  BoothRecord colour = make_booth("Colour?", {"Red", "Blue"}, {0, 4});

  void SetUp() override {
    DoorCall::SetUp();
    write_drop_file({});
    write_booths({lunch, colour});
  }
};

TEST_F(VoteTest, AVoteIsCountedMarkedShownAndLogged) {
  // Menu V, pick entry 2 (Colour?), answer 1, ENTER after the results; the
  // chooser then offers Lunch? alone: Q, and Q again in the menu.
  const CallResult call = play("\rV21\r\rQQ");
  EXPECT_EQ(call.errorlevel, 0);
  BoothRecord counted = colour;
  counted.votes[0] = 1;
  counted.total_votes = 5;
  // The whole file is compared, so this also shows that the record of Lunch? was left as it was.
  EXPECT_EQ(read_bytes(booth_file()), booth_file_bytes({lunch, counted}));
  // Marks go by record position, counted from 0, not by the number typed: entry 2 on the list is
  // record 1.
  EXPECT_EQ(read_bytes(voter_file()), voter_bytes(make_voter("Ann Caller", {1})));
  EXPECT_NE(call.sent.find("Colour?\n\r"), std::string::npos);
  EXPECT_NE(call.sent.find("TOTAL: 5\n\r"), std::string::npos);
  const auto log = log_texts();
  EXPECT_NE(std::find(log.begin(), log.end(), "Q: Colour? - V: 5"), log.end());
  EXPECT_EQ(log[log.size() - 2], "User has voted on 1 question(s)");
}

TEST_F(VoteTest, PlainVotingScreenAndPrompt) {
  // Quitting on the voting screen ends the whole command instead of going back to the list, so one
  // Q is enough to leave the menu.
  const CallResult call = play("\rV1q\rQ");  // a lower-case q quits as well
  // Answers are padded to 60 columns: 4 + 56 for Soup, 5 + 55 for Salad, 8 + 52 for Sandwich.
  EXPECT_NE(call.sent.find("\n\r Question: Lunch?\n\r\n\r [#]  [Answers]"
                           "\n\r 01.  Soup" +
                           std::string(56, ' ') + "\n\r 02.  Salad" + std::string(55, ' ') +
                           "\n\r 03.  Sandwich" + std::string(52, ' ') +
                           "\n\r     Enter answer number, [Q] to quit : "),
            std::string::npos);
  EXPECT_EQ(read_bytes(booth_file()), booth_file_bytes({lunch, colour}));
}

TEST_F(VoteTest, EveryQuestionVotedOnEndsTheCommand) {
  // The list is numbered afresh after each vote: with Lunch? gone, Colour? is entry 1, so the
  // second pick is 1 again and the 2 after it is the answer Blue. The last ENTER answers the
  // message that nothing is left.
  const CallResult call = play("\rV11\r\r12\r\r\rQ");
  EXPECT_NE(call.sent.find("\n\rYou have voted on all the questions.\n\r"), std::string::npos);
  EXPECT_EQ(read_bytes(voter_file()), voter_bytes(make_voter("Ann Caller", {0, 1})));
  EXPECT_EQ(log_texts()[log_texts().size() - 2], "User has voted on 2 question(s)");
}

TEST_F(VoteTest, AnOwnAnswerTakesTheNextSlotWithOneVote) {
  lunch.allow_add = 1;
  write_booths({lunch, colour});
  const CallResult call = play("\rV1a\rPizza\r\rQQ");
  EXPECT_NE(call.sent.find("[A] to add your own response [Q] to quit : "), std::string::npos);
  EXPECT_NE(call.sent.find("Please enter your new answer:\n\r[------------------------------]"
                           "\n\r "),
            std::string::npos);
  BoothRecord counted = lunch;
  // The new answer goes into slot 3, the old answer_count, and takes the first vote there: 2 + 0 +
  // 1 + 1 makes 4, of which Pizza has 25%.
  counted.answer_count = 4;
  set_field_text(counted.answers[3], "Pizza");
  counted.votes[3] = 1;
  counted.total_votes = 4;
  EXPECT_EQ(read_bytes(booth_file()), booth_file_bytes({counted, colour}));
  EXPECT_NE(call.sent.find("Pizza" + std::string(25, ' ') + "  1      " + " 25%     " +
                           std::string(7, '=') + "\n\r"),
            std::string::npos);
}

TEST_F(VoteTest, InvalidEntriesAreRefusedAndTheScreenDrawnAgain) {
  lunch.allow_add = 1;
  write_booths({lunch, colour});
  // 0, 4 (above the 3 answers), -1, x, an empty line, and A with an empty
  // own answer; then Q.
  const CallResult call = play("\rV10\r\r4\r\r-1\r\rx\r\r\r\rA\r\r\rQ\rQ");
  // An A with an empty own answer falls through to the number conversion, where it reads as 0 and
  // is refused like the other five entries. The screen is drawn once at the start and once after
  // each refusal, hence 7.
  EXPECT_EQ(count_of(call.sent, "That is not a valid response.\n\rPress [ENTER] to continue.\n\r"),
            6);
  EXPECT_EQ(count_of(call.sent, "\n\r Question: Lunch?"), 7);
  EXPECT_EQ(read_bytes(booth_file()), booth_file_bytes({lunch, colour}));
  // The caller's record is there without a vote, because logon makes it; it just holds no mark.
  EXPECT_EQ(read_bytes(voter_file()), voter_bytes(make_voter("Ann Caller")));
}

TEST_F(VoteTest, AMandatoryQuestionOffersNoQuitAndRefusesIt) {
  lunch.mandatory = 1;
  write_booths({lunch, colour});
  const CallResult call = play("\rV1q\r\r3\r\rQQ");
  // The two blanks are the end of one piece of the prompt and the start of the next, with neither
  // offer printed between them.
  EXPECT_NE(call.sent.find("Enter answer number,  : "), std::string::npos);
  EXPECT_EQ(count_of(call.sent, "That is not a valid response."), 1);
  BoothRecord counted = lunch;
  // Answer 3 is slot 2, which goes from 1 to 2, and the total from 3 to 4.
  counted.votes[2] = 2;
  counted.total_votes = 4;
  EXPECT_EQ(read_bytes(booth_file()), booth_file_bytes({counted, colour}));
}

TEST_F(VoteTest, FifteenAnswersLeaveNoRoomForAnOwnAnswer) {
  BoothRecord full = make_booth(
      "Digits?", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"});
  // With adding allowed, only the full answer list can hold back the offer; a typed A is then
  // refused as no number.
  full.allow_add = 1;
  write_booths({full});
  const CallResult call = play("\rV1A\r\r15\r\r\rQ");
  EXPECT_EQ(call.sent.find("to add your own response"), std::string::npos);
  EXPECT_EQ(count_of(call.sent, "That is not a valid response."), 1);
  EXPECT_EQ(booth_at(read_bytes(booth_file()), 0).votes[14], 1);
}

TEST_F(VoteTest, ADeletedQuestionIsNeverOffered) {
  colour.deleted = 1;
  write_booths({lunch, colour});
  const CallResult call = play("\rVQQ");
  EXPECT_NE(call.sent.find("1. Lunch?\n\r"), std::string::npos);
  EXPECT_EQ(call.sent.find("Colour?"), std::string::npos);
}

TEST_F(VoteTest, AFullCounterStaysFullInsteadOfTurningNegative) {
  struct Case {
    int answer_votes, total;
  };
  // The two counters stop independently: in the second case the answer goes from 5 to 6 while the
  // total stays at 32767.
  for (const Case c : {Case{32767, 32767}, Case{5, 32767}, Case{32767, 32767}}) {
    BoothRecord busy = make_booth("Busy?", {"Yes", "No"}, {c.answer_votes, 0}, c.total);
    // Each round needs a new voter file as well as a new board, since the mark from the round
    // before would keep Busy? off the list.
    write_booths({busy});
    ::unlink(voter_file().c_str());
    play("\rV11\r\rQQ");
    const BoothRecord after = booth_at(read_bytes(booth_file()), 0);
    EXPECT_EQ(after.votes[0], c.answer_votes == 32767 ? 32767 : c.answer_votes + 1);
    EXPECT_EQ(after.total_votes, 32767);
    EXPECT_EQ(voter_at(read_bytes(voter_file()), 0).voted[0], 1) << "the vote is still marked";
  }
}

TEST_F(VoteTest, ALeftoverThatIsNoOrdinaryFileStopsTheVoteAndIsLogged) {
  // A link at the name where an interrupted PACK would leave its renumbered
  // voter file: not followed, not removed, not taken for marks.
  ScratchDir elsewhere;
  write_bytes(elsewhere.file("target"), "not a voter file");
  ASSERT_EQ(::symlink(elsewhere.file("target").c_str(), dir.file("TALLYBOX.UTM").c_str()), 0);
  const CallResult call = play("\rV\rQ");
  EXPECT_NE(call.sent.find("Unable to access the question file."), std::string::npos);
  EXPECT_EQ(read_bytes(booth_file()), booth_file_bytes({lunch, colour}));
  // Unchanged bytes in the target show that nothing was written through the link.
  EXPECT_EQ(read_bytes(elsewhere.file("target")), "not a voter file");
  const auto log = log_texts();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.find("TALLYBOX.UTM\" is not an ordinary file") != std::string::npos;
  }));
  // The sysop hears it where the sysop's notes go; the caller does not.
  EXPECT_NE(call.console.find("is not an ordinary file"), std::string::npos);
  EXPECT_NE(call.console.find("the door will not use the database"), std::string::npos);
  EXPECT_EQ(call.sent.find("will not use the database"), std::string::npos);
}

}  // namespace
