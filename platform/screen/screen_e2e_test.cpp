// The terminal console end to end: the demo program on a pseudo-terminal,
// read through the pyte terminal emulator (screen_e2e.py holds the cases).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A non-zero status covers both a missing interpreter and a failed import, so either one skips the
// cases instead of failing them.
bool have_pyte() {
  return std::system("/usr/bin/python3 -c 'import pyte' >/dev/null 2>&1") == 0;
}

// GTEST_SKIP and ASSERT_NE return from this function only, which must therefore return void; a
// test that did more after calling it would carry on.
void run_case(const char* name) {
  if (!have_pyte()) GTEST_SKIP() << "python3 with pyte is not installed";
  // The script's error output joins its normal output, so a Python traceback also reaches the
  // failure message.
  std::string command = std::string("/usr/bin/python3 ") + SCREEN_E2E_SCRIPT + " " + SCREEN_DEMO +
                        " " + name + " 2>&1";
  std::FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  // A line longer than 511 characters arrives in pieces, which the loop joins again.
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) output += buffer;
  int status = pclose(p);
  // pclose gives a wait status, whose exit code means something only if the script was not killed
  // by a signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
}

TEST(TerminalConsoleEndToEnd, DrawsGlyphsColoursWindowScrollAndCursor) {
  run_case("draw");
}
TEST(TerminalConsoleEndToEnd, DrawsOnAnEightColourTerminal) {
  run_case("draw_8_colours");
}
TEST(TerminalConsoleEndToEnd, DecodesKeysWhereTerminfoLacksThem) {
  run_case("keys_screen");
}
TEST(TerminalConsoleEndToEnd, DecodesTerminalSequencesToPcKeys) {
  run_case("keys");
}
TEST(TerminalConsoleEndToEnd, ReadsAnEchoedLineWithErase) {
  run_case("line");
}
TEST(TerminalConsoleEndToEnd, RestoresTheTerminalOnExitCall) {
  run_case("exit");
}
TEST(TerminalConsoleEndToEnd, RestoresTheTerminalOnSigterm) {
  run_case("sigterm");
}
TEST(TerminalConsoleEndToEnd, RestoresTheTerminalOnSighup) {
  run_case("sighup");
}
TEST(TerminalConsoleEndToEnd, RestoresTheTerminalOnSigintAtALine) {
  run_case("sigint_at_line");
}
// The console's raw mode makes Ctrl-C an ordinary character, which read_line reports as
// interrupted.
TEST(TerminalConsoleEndToEnd, CtrlCAtALineIsReportedToTheProgram) {
  run_case("ctrl_c_at_line");
}
TEST(TerminalConsoleEndToEnd, GivesTheTerminalBackWhileStopped) {
  run_case("stop_and_continue");
}

}  // namespace
