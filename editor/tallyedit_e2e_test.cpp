// The built tallyedit end to end: run in a private tmux server on an 80 x 25
// terminal, driven by key presses, read back through tmux's own screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor/testing/editor_fixtures.h"
#include "editor/testing/tmux_window.h"

namespace {

using namespace editor_test;

// Rows count from 1 like the terminal's, so row 3 skips two line feeds. A row past the end of the
// capture gives an empty string, and trailing blanks are dropped, so expected rows are written
// without padding.
std::string line_of(const std::string& screen, int row) {
  std::size_t start = 0;
  for (int i = 1; i < row && start != std::string::npos; ++i) {
    start = screen.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return "";
  std::string line = screen.substr(start, screen.find('\n', start) - start);
  // On a row of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // row is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::string tallyedit() {
  const char* dir = std::getenv("TALLY_BIN_DIR");
  return std::string(dir ? dir : ".") + "/tallyedit";
}

// Skips without tmux; fails at once without the program.
#define NEED_TMUX_AND_TALLYEDIT()                                                           \
  do {                                                                                      \
    if (!TmuxTerminal::available()) GTEST_SKIP() << "tmux is not installed";                \
    ASSERT_TRUE(std::filesystem::exists(tallyedit())) << tallyedit() << " (TALLY_BIN_DIR)"; \
  } while (0)

TEST(TallyeditEndToEnd, BrowseEditSaveAndExitInARealTerminal) {
  NEED_TMUX_AND_TALLYEDIT();
  ScratchDir dir;
  write_bytes(dir.file("POLL.QST"), booth_bytes({make_record("First?", {"Yes", "No"}, {3, 4}),
                                                 make_record("Second?", {"Up", "Down"}, {1, 2})}));
  // Declared after the scratch directory, so it is destroyed first: the server is stopped before
  // the directory under it is removed.
  TmuxTerminal tmux;
  // The bare file name is enough because start() changes into the scratch directory before running
  // the command.
  ASSERT_TRUE(tmux.start(dir.path(), tallyedit() + " POLL.QST"));
  // The ends of the rows read below: a frame may show before it is whole.
  std::string screen = tmux.wait_for_all({"Question: First?", "Answers:   3", "INS-NEW"});
  EXPECT_EQ(line_of(screen, 1),
            " TallyEdit V2.00 - Tallybox format Voting Booth Record Editor (C) Tallybox Team");
  EXPECT_EQ(line_of(screen, 6), "    Answer: Yes                             No. of Answers:   3");
  EXPECT_EQ(line_of(screen, 24),
            "    F1-HELP  F2-SEARCH  F10-EXIT  ENTER-EDIT  PGUP-PREV  PGDN-NEXT  INS-NEW");

  tmux.keys("PageDown");
  // Keys are sent without waiting for the program, so each step waits for its result before the
  // next key.
  tmux.wait_for("Question: Second?");
  tmux.keys("PageDown");
  // The text includes the frame's right edge, so the whole notice row has been drawn when the wait
  // returns.
  screen = tmux.wait_for("Already At The End \u2551");
  // The notice's row, body row 10: CP437 frame characters shown as Unicode.
  EXPECT_NE(line_of(screen, 13).find("\u2551 Already At The End \u2551"), std::string::npos);
  tmux.text("x");  // the notice takes any key
  tmux.keys("Enter");
  tmux.wait_for("F9-ABORT");
  // Bright yellow on cyan in the header, the highlight bar white on blue.
  std::string colours = tmux.wait_for_colours("\033[97m\033[44mSecond?");
  EXPECT_NE(colours.find("\033[93m\033[46m TallyEdit V2.00 - \033[97mTallybox"), std::string::npos)
      << colours;
  // Down moves from the question to the first answer, Enter opens it and End puts the cursor
  // behind "Up", so the typed text is appended.
  tmux.keys("Down Enter End");
  tmux.text(" way");
  tmux.keys("Enter F10");
  // F10 depends on the screen: it saves in the edit screen and exits from browsing. The browse key
  // line must be back before F10 is sent again.
  screen = tmux.wait_for("INS-NEW");
  screen = tmux.wait_for("Answer: Up way");
  tmux.keys("F10");
  EXPECT_EQ(tmux.wait_for_exit(screen), 0) << screen;
  EXPECT_EQ(screen.find("TallyEdit"), std::string::npos) << "the terminal is restored";

  BoothRecord second = make_record("Second?", {"Up way", "Down"}, {1, 2});
  // The whole file is compared, so the votes 1 and 2, the creator, the date and the untouched
  // first record must survive the edit.
  EXPECT_EQ(read_bytes(dir.file("POLL.QST")),
            booth_bytes({make_record("First?", {"Yes", "No"}, {3, 4}), second}));
}

TEST(TallyeditEndToEnd, ChooserNewDatabaseAndCtrlCInTheNameBox) {
  NEED_TMUX_AND_TALLYEDIT();
  ScratchDir dir;
  write_bytes(dir.file("POLL.QST"), {});
  {
    // The inner block ends this server before the second run starts in the same directory.
    TmuxTerminal tmux;
    ASSERT_TRUE(tmux.start(dir.path(), tallyedit()));
    std::string screen = tmux.wait_for("Select >");  // below the rows read here
    EXPECT_EQ(line_of(screen, 4), " Current Directory - " + dir.path());
    EXPECT_EQ(line_of(screen, 6), " [001] POLL.QST");
    tmux.text("n");
    tmux.keys("Enter");
    tmux.wait_for("Please enter the Name");
    tmux.keys("C-c");
    EXPECT_EQ(tmux.wait_for_exit(screen), 2) << screen;
  }
  TmuxTerminal tmux;
  // Two arguments lead to the chooser, just as none do.
  ASSERT_TRUE(tmux.start(dir.path(), tallyedit() + " one two"));
  tmux.wait_for("Select >");
  tmux.text("n");
  tmux.keys("Enter");
  tmux.wait_for("Please enter the Name");
  tmux.text("fresh");
  tmux.keys("Enter");
  tmux.wait_for("NEW RECORD INPUT");
  // The typed "fresh" becomes "Fresh.QST", created before any record is entered. Existence needs
  // its own check, since read_bytes also returns nothing for a missing file.
  EXPECT_TRUE(std::filesystem::exists(dir.file("Fresh.QST")));
  tmux.keys("F10");  // no function while the question is typed
  for (int i = 0; i < 16; ++i) tmux.keys("Enter");
  tmux.wait_for("F9-ABORT");
  tmux.keys("F9");
  tmux.wait_for("INS-NEW");
  tmux.keys("F10");
  std::string screen;
  EXPECT_EQ(tmux.wait_for_exit(screen), 0) << screen;
  EXPECT_EQ(read_bytes(dir.file("Fresh.QST")), Bytes{}) << "abandoned with F9";
}

TEST(TallyeditEndToEnd, CtrlCAtTheChooserPromptEndsWithCode2) {
  NEED_TMUX_AND_TALLYEDIT();
  ScratchDir dir;
  write_bytes(dir.file("POLL.QST"), {});
  TmuxTerminal tmux;
  ASSERT_TRUE(tmux.start(dir.path(), tallyedit()));
  tmux.wait_for("Select >");
  // No Enter follows, so Ctrl-C arrives while the prompt still holds unfinished input.
  tmux.text("1x");
  tmux.keys("C-c");
  std::string screen;
  EXPECT_EQ(tmux.wait_for_exit(screen), 2) << screen;
  EXPECT_EQ(screen.find("Select >"), std::string::npos) << "the terminal is restored";
  EXPECT_EQ(read_bytes(dir.file("POLL.QST")), Bytes{});
}

}  // namespace
