// Whole calls of the R command and the results after a vote, in the plain
// and the boxed layout.
#include "door/results_display.h"

#include <gtest/gtest.h>

#include "door/testing/door_call.h"

namespace {

// The creation date is shown as local time. Fixing the zone to UTC makes the expected date text
// the same on every machine.
class ResultsTest : public DoorCall {
 protected:
  void SetUp() override {
    DoorCall::SetUp();
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
  }
};

// Builds the row a plain caller should receive, without colour codes. The answer is padded or cut
// to 30 characters, and nothing follows the bar but the line end.
std::string plain_row(const std::string& answer, int votes, unsigned percent, int bar) {
  char row[128];
  std::snprintf(row, sizeof row, "%-30.30s  %-5d  %3u%%     ", answer.c_str(), votes, percent);
  return row + std::string(static_cast<std::size_t>(bar), '=') + "\n\r";
}

// Builds a boxed row as it looks once the control sequences are removed. It begins with the line
// break instead of ending with one, as the door's boxed rows do. Blocks and spaces add up to 18,
// so `blocks` must lie between 0 and 18.
std::string boxed_row(const std::string& answer, int votes, unsigned percent, int blocks) {
  char row[128];
  std::snprintf(row, sizeof row, "\n\r     \272 %-30.30s  %-5d %3u%%  ", answer.c_str(), votes,
                percent);
  return row + std::string(static_cast<std::size_t>(blocks), '\376') +
         std::string(static_cast<std::size_t>(18 - blocks), ' ') + "\272\261\261";
}

TEST_F(ResultsTest, PlainLayoutByteForByte) {
  // One vote of three is 33 percent for each answer, so the shown percentages add up to 99 and not
  // to 100.
  BoothRecord record = make_booth("Three ways?", {"One", "Two", "Three"}, {1, 1, 1});
  record.created = 786636187;  // Mon Dec 05 14:03:07 1994
  write_booths({record});
  // The mark for question 0 puts it on the list of results, which by default holds only questions
  // this caller voted on.
  write_bytes(voter_file(), voter_bytes(make_voter("Ann Caller", {0})));
  write_drop_file({});
  // The keys in order: ENTER passes the opening prompt, R asks for results, 1 picks the question,
  // ENTER leaves the table, and the two Qs leave the list and then the door.
  const CallResult call = play("\rR1\rQQ");
  const std::string rule(79, '-');
  const std::string expected =
      "Three ways?\n\r"
      "Question created by Test Sysop on Mon Dec 05 14:03:07 1994\n\n\r"
      "Response                        Votes  Percent  Graph\n\r" +
      rule + "\n\r" + plain_row("One", 1, 33, 10) + plain_row("Two", 1, 33, 10) +
      plain_row("Three", 1, 33, 10) + rule + "\n\r" +
      "                         TOTAL: 3\n\r\n\r"
      "Press [ENTER] to continue.\n\r";
  EXPECT_NE(call.sent.find(expected), std::string::npos) << call.sent;
  // The index counts the entries logged earlier in the call, so an additional log line before the
  // results would shift it.
  EXPECT_EQ(log_texts()[4], "Q: Three ways? - V: 3");
}

TEST_F(ResultsTest, PercentagesAndBarsInBothLayouts) {
  // The three vectors hold one entry per answer, in the order of the record's answers.
  struct Case {
    const char* what;
    BoothRecord record;
    std::vector<unsigned> percents;
    std::vector<int> plain, boxed;
  };
  // Fractions are dropped, not rounded: 1 vote of 40 is 2.5 percent and shows as 2, and 39 are
  // 97.5 and show as 97. A small share can therefore have a percentage but no bar. In the last
  // case 9 votes of a total of 3 are held at 100 percent and -2 votes at 0, which keeps both bars
  // within their columns.
  const Case cases[] = {
      {"all votes on one answer",
       make_booth("All?", {"Yes", "No"}, {5, 0}),
       {100, 0},
       {31, 0},
       {18, 0}},
      {"one vote of forty",
       make_booth("Few?", {"Rare", "Common"}, {1, 39}),
       {2, 97},
       {0, 30},
       {0, 17}},
      {"four hundred of a thousand",
       make_booth("Many?", {"Some", "Rest"}, {400, 600}),
       {40, 60},
       {12, 18},
       {7, 10}},
      // Counts from a record the door did not write.
      {"more votes than the total",
       make_booth("Odd?", {"Over", "Under"}, {9, -2}, 3),
       {100, 0},
       {31, 0},
       {18, 0}},
  };
  for (const Case& c : cases) {
    write_booths({c.record});
    // Lists the question although no voter record marks it as answered.
    write_config("ViewUnanswered Yes\r\n");
    write_drop_file({});
    const CallResult plain = play("\rR1\rQQ");
    const CallResult boxed = play_local("Ann Caller", "\rR1\rQQ");
    // Colour changes fall in the middle of a row, so the control sequences have to go before a
    // whole row can be searched for.
    const std::string shown = without_controls(boxed.sent);
    for (int k = 0; k < c.record.answer_count; ++k) {
      const std::string answer = c.record.answers[k];
      EXPECT_NE(plain.sent.find(plain_row(answer, c.record.votes[k], c.percents[k], c.plain[k])),
                std::string::npos)
          << c.what << ", plain, answer " << k;
      EXPECT_NE(shown.find(boxed_row(answer, c.record.votes[k], c.percents[k], c.boxed[k])),
                std::string::npos)
          << c.what << ", boxed, answer " << k;
    }
  }
}

TEST_F(ResultsTest, BoxedLayoutFrame) {
  write_booths({make_booth("Framed?", {"Yes"}, {1})});
  write_config("ViewUnanswered Yes\r\n");
  const CallResult call = play_local("Ann Caller", "\rR1\rQQ");
  const std::string shown = without_controls(call.sent);
  const std::string top = "     \311" + std::string(63, '\315') + "\273";
  const std::string title =
      "\n\r     \272               \260\261\262\333\260\261\262\333  Voting Results  "
      "\333\262\261\260\333\262\261\260              \272";
  const std::string separator = "\n\r     \314" + std::string(63, '\315') + "\271\261\261";
  // The space, the 7 characters of the question and 55 spaces fill the 63 columns between the
  // borders.
  const std::string question = "\n\r     \272 Framed?" + std::string(55, ' ') + "\272\261\261";
  const std::string header = "\n\r     \307\304\304\304[Answer]" + std::string(19, '\304') +
                             "[Votes]\304[%age]\304[Graph]" + std::string(11, '\304') +
                             "\266\261\261";
  const std::string bottom = "\n\r     \310" + std::string(26, '\315') + "[ Press Enter ]" +
                             std::string(22, '\315') + "\274\261\261";
  const std::string shadow = "\n\r        " + std::string(64, '\261');
  // Searching for all parts joined together also proves their order and that nothing is sent
  // between them.
  EXPECT_NE(shown.find(top + title + separator + question + header + boxed_row("Yes", 1, 100, 18) +
                       bottom + shadow),
            std::string::npos);
  // The boxed layout waits for ENTER without a prompt of its own.
  EXPECT_EQ(shown.find("Press [ENTER] to continue.", shown.find("Voting Results")),
            std::string::npos);
}

TEST_F(ResultsTest, NobodyHasVotedYet) {
  write_booths({make_booth("Quiet?", {"Yes", "No"})});
  write_config("ViewUnanswered Yes\r\n");
  write_drop_file({});
  const CallResult call = play("\rR1\rQQ");
  // The prompt follows the refusal directly, so the ENTER that would have closed the table answers
  // it here and the same keys still end the call.
  EXPECT_NE(call.sent.find("Nobody has voted on this question yet.\n\rPress [ENTER] to continue."),
            std::string::npos);
  EXPECT_EQ(log_texts()[4], "Q: Quiet? - V: 0");
}

TEST_F(ResultsTest, ByDefaultOnlyQuestionsVotedOnAreListed) {
  // Both questions have a vote, so what separates them below is the caller's own mark and not the
  // vote count.
  write_booths({make_booth("Voted?", {"Yes"}, {1}), make_booth("Unvoted?", {"Yes"}, {1})});
  write_drop_file({});
  // With nothing to list there is no chooser to leave: ENTER answers the message and a single Q
  // ends the call.
  const CallResult none = play("\rR\rQ");
  EXPECT_NE(none.sent.find("\n\rThere are no questions that you have voted on.\n\r"),
            std::string::npos);

  write_bytes(voter_file(), voter_bytes(make_voter("Ann Caller", {0})));
  const CallResult some = play("\rRQQ");
  EXPECT_NE(some.sent.find("1. Voted?\n\r"), std::string::npos);
  EXPECT_EQ(some.sent.find("Unvoted?"), std::string::npos);

  // The lower-case value works like the "Yes" written in the other tests.
  write_config("ViewUnanswered yes\r\n");
  const CallResult all = play("\rRQQ");
  EXPECT_NE(all.sent.find("2. Unvoted?\n\r"), std::string::npos);
}

}  // namespace
