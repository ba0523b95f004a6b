// The built door on a pseudo-terminal, started as a BBS starts it (DOOR.SYS
// in the node's directory, the caller on standard input and output), with
// the screen read back through a terminal emulator.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "door/testing/door_call.h"
#include "platform/testing/pty_program.h"

namespace {

// Runs the built door programs on pseudo-terminals and checks what a caller sees and what the data
// files hold afterwards. Each test puts its input into a scratch directory, starts the program,
// and then alternates between waiting for a prompt and typing the next keys. A position in the
// output moves forward with each wait, so a prompt that appears twice is matched at its new
// occurrence. Screens are compared while the door waits at a prompt, the files after it has
// exited.
std::string repeat(char c, int n) {
  // `n` must not be negative: the cast would turn it into a huge length.
  return std::string(static_cast<std::size_t>(n), c);
}

// The row of `screen` whose text contains `marker`, or -1.
int row_with(const std::vector<ScreenRow>& screen, const std::string& marker) {
  // Searches from the top and the first match wins. A border marker with both corners also fixes
  // the box's width: 60 bars find the menu's box, 63 the voting box.
  for (std::size_t r = 0; r < screen.size(); ++r) {
    if (screen[r].text.find(marker) != std::string::npos) return static_cast<int>(r);
  }
  // Callers assert on this value before they use it as a row index.
  return -1;
}

// Fills up to the full 80 columns, so comparing a whole row also catches stray characters to the
// right of a box. Text longer than 80 would be cut.
std::string padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

// Types `keys` and waits for `text` to follow the output seen so far (`at`),
// which then moves on to where `text` arrived.
::testing::AssertionResult answer(PtyProgram& door, const std::string& keys,
                                  const std::string& text, std::size_t& at) {
  door.send(keys);
  // On a timeout `at` becomes npos and is no longer a usable position, so callers wrap this in
  // ASSERT_TRUE to stop the test there.
  at = door.wait_for(text, at);
  if (at != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "never showed \"" << text << "\":\n" << door.output();
}

// GoogleTest builds a new fixture object for each test, so no test sees another's booth or voter
// file.
class TallyboxPtyTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(TallyboxPtyTest, AnAnsiCallerVotesAndSeesAlignedBoxes) {
  DropCaller caller;
  caller.ansi = true;
  write_bytes(dir.file("DOOR.SYS"), door_sys_text(caller));
  // Three votes for Salad beforehand make the caller's one vote for Soup 1 of 4, which gives the
  // uneven 25% and 75% rows checked below.
  write_bytes(dir.file("TALLYBOX.QST"),
              booth_bytes(make_booth("Lunch?", {"Soup", "Salad"}, {0, 3})));

  PtyProgram door;
  ASSERT_TRUE(door.start(built_program("tallybox"), {"-D" + dir.path(), "-S" + dir.path()},
                         dir.path(), {}, dir.file("stderr")));
  std::size_t at = door.wait_for("to continue.");
  ASSERT_NE(at, std::string::npos) << door.output();
  ASSERT_TRUE(answer(door, "\r", "Please Select", at));

  // The built-in menu's banner box: left edge in column 9, 62 columns wide,
  // with a two-column shadow.
  std::vector<ScreenRow> screen = door.screen(dir.path());
  int top = row_with(screen, "\311" + repeat('\315', 60) + "\273");
  ASSERT_GE(top, 0);
  // Offsets count from 0: the left edge at 8 plus 62 columns puts the right edge at 69 and the
  // shadow at 70 and 71.
  EXPECT_EQ(screen[top].text.find('\311'), 8u);
  EXPECT_EQ(screen[top + 1].text.substr(8, 64).front(), '\272');
  EXPECT_EQ(screen[top + 1].text.substr(69, 3), "\272\261\261");
  EXPECT_EQ(screen[top + 3].text.substr(8, 64), "\310" + repeat('\315', 60) + "\274\261\261");
  // The shadow's last row starts two columns right of the box, at 10, and is as wide as the box,
  // 62.
  EXPECT_EQ(screen[top + 4].text, padded(repeat(' ', 10) + repeat('\261', 62)));

  ASSERT_TRUE(answer(door, "V", "[Screen 1]", at));
  ASSERT_TRUE(answer(door, "1", "Enter answer number", at));

  // A screen is a snapshot, so it is read again after the keys, and `top` is looked up anew.
  screen = door.screen(dir.path());
  top = row_with(screen, "\311" + repeat('\315', 63) + "\273");
  ASSERT_GE(top, 0);
  const std::vector<std::string> voting = {
      repeat(' ', 5) + "\311" + repeat('\315', 63) + "\273",
      "     \272                   \260\261\262\333\260\261\262\333  Voting  "
      "\333\262\261\260\333\262\261\260                  \272",
      "     \314" + repeat('\315', 63) + "\271\261\261",
      "     \272 Lunch?" + repeat(' ', 56) + "\272\261\261",
      "     \307\304[ # ]\304[Answer]" + repeat('\304', 48) + "\266\261\261",
      "     \272  01.   Soup" + repeat(' ', 51) + "\272\261\261",
      "     \272  02.   Salad" + repeat(' ', 50) + "\272\261\261",
      "     \310" + repeat('\315', 63) + "\274\261\261",
      repeat(' ', 8) + repeat('\261', 64),
  };
  for (std::size_t i = 0; i < voting.size(); ++i) {
    EXPECT_EQ(screen[top + i].text, padded(voting[i])) << "voting screen row " << i;
  }
  // Colours as a caller sees them: bright blue frame, bright cyan question,
  // grey shadow.
  EXPECT_EQ(screen[top + 3].colours[5], '9');
  // Column 5 is the frame, column 7 the "L" of "Lunch?", column 70 the first shadow column after
  // the right edge at 69.
  EXPECT_EQ(screen[top + 3].colours[7], 'B');
  EXPECT_EQ(screen[top + 3].colours[70], '7');

  ASSERT_TRUE(answer(door, "1\r", "Press Enter", at));
  screen = door.screen(dir.path());
  // The title is in the box's second row, so the frame begins at `top - 1`; hence the check for at
  // least 1.
  top = row_with(screen, "Voting Results");
  ASSERT_GE(top, 1);
  // The graph area is 18 columns wide: 25% of it is 4.5 and shows 4 blocks, 75% is 13.5 and shows
  // 13, so halves are dropped.
  const std::vector<std::string> results = {
      repeat(' ', 5) + "\311" + repeat('\315', 63) + "\273",
      "     \272               \260\261\262\333\260\261\262\333  Voting Results  "
      "\333\262\261\260\333\262\261\260              \272",
      "     \314" + repeat('\315', 63) + "\271\261\261",
      "     \272 Lunch?" + repeat(' ', 56) + "\272\261\261",
      "     \307\304\304\304[Answer]" + repeat('\304', 19) + "[Votes]\304[%age]\304[Graph]" +
          repeat('\304', 11) + "\266\261\261",
      "     \272 Soup" + repeat(' ', 26) + "  1      25%  " + repeat('\376', 4) + repeat(' ', 14) +
          "\272\261\261",
      "     \272 Salad" + repeat(' ', 25) + "  3      75%  " + repeat('\376', 13) + repeat(' ', 5) +
          "\272\261\261",
      "     \310" + repeat('\315', 26) + "[ Press Enter ]" + repeat('\315', 22) + "\274\261\261",
      repeat(' ', 8) + repeat('\261', 64),
  };
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(screen[top - 1 + i].text, padded(results[i])) << "results row " << i;
  }

  ASSERT_TRUE(answer(door, "\r", "You have voted on all the questions.", at));
  ASSERT_TRUE(answer(door, "\r", "Please Select", at));
  door.send("Q");
  EXPECT_EQ(door.wait_exit(), 0);

  BoothRecord counted = make_booth("Lunch?", {"Soup", "Salad"}, {1, 3});
  // Comparing the whole file also shows that nothing but the vote changed in the booth record.
  EXPECT_EQ(read_bytes(dir.file("TALLYBOX.QST")), booth_bytes(counted));
  // The test wrote no voter file: the door made it, with the name from DOOR.SYS and a mark on
  // question 0.
  EXPECT_EQ(read_bytes(dir.file("TALLYBOX.USR")), voter_bytes(make_voter("Ann Caller", {0})));
}

TEST_F(TallyboxPtyTest, APlainCallerGetsNoEscapeSequences) {
  // The default caller has `ansi` false, which puts "NG" in the drop file.
  write_bytes(dir.file("DOOR.SYS"), door_sys_text({}));
  PtyProgram door;
  ASSERT_TRUE(door.start(built_program("tallybox"), {"-D" + dir.path(), "-S" + dir.path()},
                         dir.path(), {}, dir.file("stderr")));
  std::size_t at = door.wait_for("to continue.");
  ASSERT_NE(at, std::string::npos) << door.output();
  ASSERT_TRUE(answer(door, "\r", "Please Select", at));
  door.send("Q");
  EXPECT_EQ(door.wait_exit(), 0);
  EXPECT_EQ(door.output().find('\033'), std::string::npos);
  // Shows that the banner did arrive, so the missing escape characters are not due to missing
  // output.
  EXPECT_NE(door.output().find("Kestrel(TM)  BBS Voting Door  V2.00"), std::string::npos);
}

TEST_F(TallyboxPtyTest, TheDemoMakesItsDataAndANewcomerVotesLocally) {
  // Just a path: the test does not create this directory.
  const std::string demo = dir.file("demo");
  PtyProgram door;
  ASSERT_TRUE(door.start(built_program("tallybox-demo"), {}, dir.path(),
                         {"TALLY_DEMO_DIR=" + demo, "LC_ALL=C.UTF-8"}, dir.file("stderr")));
  std::size_t at = door.wait_for("Please Enter Your Name > ");
  ASSERT_NE(at, std::string::npos) << door.output();
  ASSERT_TRUE(answer(door, "Newcomer\r", "to continue.", at));
  ASSERT_TRUE(answer(door, "\r", "Please Select", at));
  ASSERT_TRUE(answer(door, "V", "[Screen 1]", at));
  ASSERT_TRUE(answer(door, "1", "Enter answer number", at));
  ASSERT_TRUE(answer(door, "2\r", "Press Enter", at));
  // Other questions are still open, so the list returns here instead of the message that all are
  // voted on.
  ASSERT_TRUE(answer(door, "\r", "[Screen 1]", at));
  ASSERT_TRUE(answer(door, "Q", "Please Select", at));
  door.send("Q");
  EXPECT_EQ(door.wait_exit(), 0);

  const std::string booths = read_bytes(demo + "/TALLYBOX.QST");
  ASSERT_GE(booths.size(), 4 * BoothRecordSize);
  // Votes are indexed from 0, so the typed answer 2 is `votes[1]`.
  EXPECT_EQ(booth_at(booths, 0).votes[1], 3);  // 2 before, and the newcomer's
  const std::string voters = read_bytes(demo + "/TALLYBOX.USR");
  ASSERT_GE(voters.size(), VoterRecordSize);
  // The newcomer is expected in the last record. The size check above keeps the subtraction from
  // wrapping below zero.
  const VoterRecord newcomer = voter_at(voters, voters.size() / VoterRecordSize - 1);
  EXPECT_STREQ(newcomer.voter_name, "Newcomer");
  EXPECT_EQ(newcomer.voted[0], 1);
  // The sample counts have the marks behind them, the newcomer's vote too.
  PtyProgram check;
  ASSERT_TRUE(check.start(built_program("tallymaint"), {"CHECK"}, demo, {"TALLY=" + demo},
                          dir.file("check-stderr")));
  EXPECT_EQ(check.wait_exit(), 0) << check.output();
}

TEST_F(TallyboxPtyTest, NodesVotingAtTheSameTimeLoseNoVote) {
  write_bytes(dir.file("TALLYBOX.QST"),
              booth_bytes(make_booth("Lunch?", {"Soup", "Salad"}, {0, 0})));
  constexpr int Nodes = 4;
  std::vector<PtyProgram> doors(Nodes);
  std::vector<std::size_t> at(Nodes, 0);
  for (int k = 0; k < Nodes; ++k) {
    // The nodes share the data directory (-D), but each needs its own drop file directory (-S),
    // since DOOR.SYS has a fixed name.
    const std::string node_dir = dir.file("node" + std::to_string(k + 1));
    ASSERT_EQ(::mkdir(node_dir.c_str(), 0755), 0);
    DropCaller caller;
    // Different names give each node its own voter record.
    caller.name = "Caller " + std::to_string(k + 1);
    caller.node = k + 1;
    caller.ansi = k % 2 == 0;
    write_bytes(node_dir + "/DOOR.SYS", door_sys_text(caller));
    ASSERT_TRUE(doors[k].start(built_program("tallybox"), {"-D" + dir.path(), "-S" + node_dir},
                               node_dir, {}, node_dir + "/stderr"));
  }
  // Every node takes each step before any node takes the next, so the
  // votes are counted while the other nodes are in the middle of theirs.
  // Odd nodes have ANSI (boxed results), even ones not (plain results).
  auto results_end = [](int k) { return k % 2 == 0 ? "Press Enter" : "TOTAL:"; };
  const std::vector<std::pair<std::string, std::string>> steps = {{"to continue.", "\r"},
                                                                  {"Please Select", "V"},
                                                                  {"[Screen 1]", "1"},
                                                                  {"Enter answer number", "1\r"},
                                                                  {"", "\r"},
                                                                  {"You have voted on all", "\r"},
                                                                  {"Please Select", "Q"}};
  // Steps are the outer loop and nodes the inner one; the other way round, the calls would run one
  // after another and never overlap.
  for (const auto& [wanted, keys] : steps) {
    for (int k = 0; k < Nodes; ++k) {
      // An empty text stands for the end of the results, which differs between boxed and plain
      // callers.
      const std::string text = wanted.empty() ? results_end(k) : wanted;
      const std::size_t found = doors[k].wait_for(text, at[k]);
      ASSERT_NE(found, std::string::npos) << "node " << k + 1 << " waiting for " << text;
      at[k] = found;
      // The reply is not awaited here but in the next step, so the nodes work at the same time.
      doors[k].send(keys);
    }
  }
  for (int k = 0; k < Nodes; ++k) EXPECT_EQ(doors[k].wait_exit(), 0) << "node " << k + 1;

  const BoothRecord counted = booth_at(read_bytes(dir.file("TALLYBOX.QST")), 0);
  // If two nodes read the same count and both wrote back one more, this would be below 4.
  EXPECT_EQ(counted.votes[0], Nodes);
  EXPECT_EQ(counted.total_votes, Nodes);
  const std::string voters = read_bytes(dir.file("TALLYBOX.USR"));
  // The exact size shows that no voter record was overwritten or added twice.
  ASSERT_EQ(voters.size(), Nodes * VoterRecordSize);
  for (int i = 0; i < Nodes; ++i) EXPECT_EQ(voter_at(voters, i).voted[0], 1) << i;
}

}  // namespace
