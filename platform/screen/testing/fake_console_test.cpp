/*
 * Drives the scripted console through the same calls a program makes: keys, lines and interrupts
 * are queued first, then read back with read_code, console_read_key or read_line. The checks look
 * at what comes back, at the screen model after an echoed line, and at the record of waits. Each
 * test builds its own console, so no script or screen state carries over.
 */
#include "platform/screen/testing/fake_console.h"

#include <gtest/gtest.h>

namespace {

TEST(FakeConsole, ScriptedKeysComeAsCodesAndAsWholeKeys) {
  FakeConsole con;
  con.add_keys("G");
  con.add_key(extended_key(scan_f10));
  con.add_key(plain_key(key_esc));
  EXPECT_EQ(console_read_key(con), plain_key('G'));
  // The extended key was queued as two codes, so reading raw takes two calls: the 0, then the scan
  // code.
  EXPECT_EQ(con.read_code(), 0);
  EXPECT_EQ(con.read_code(), scan_f10);
  EXPECT_EQ(console_read_key(con), plain_key(key_esc));
  EXPECT_EQ(console_read_key(con), std::nullopt);
  EXPECT_EQ(con.read_code(), -1);
}

TEST(FakeConsole, AnExtendedKeyCutOffByTheEndOfTheScriptIsNoKey) {
  FakeConsole con;
  // The length is given because a plain "\0" literal would convert to an empty view and queue
  // nothing.
  con.add_keys(std::string(1, '\0'));
  EXPECT_EQ(console_read_key(con), std::nullopt);
}

TEST(FakeConsole, LineEchoLandsInTheModelAndIsCutToTheLimit) {
  FakeConsole con;
  TextScreen& s = con.screen();
  ASSERT_TRUE(screen_set_window(s, {1, 4, 80, 23}));
  screen_goto(s, 11, 18);
  screen_set_attr(s, 0x0B);
  con.add_line("12345678");
  std::string line;
  ASSERT_EQ(con.read_line(line, 5), LineRead::entered);
  EXPECT_EQ(line, "12345");
  EXPECT_EQ(s.bells, 3);  // one beep per refused character
  // Window row 18 is screen row 21, since the window starts at row 4. The sixth cell is still
  // blank, so the refused "6" was not echoed.
  EXPECT_EQ(screen_text(s, 11, 21, 6), "12345 ");
  EXPECT_EQ(screen_cell(s, 11, 21).attr, 0x0B);
  EXPECT_EQ(screen_where_x(s), 1);
  EXPECT_EQ(screen_where_y(s), 19);
  EXPECT_EQ(con.read_line(line, 5), LineRead::ended);
}

TEST(FakeConsole, AnInterruptedLineIsReportedWithoutEchoOrLineEnd) {
  FakeConsole con;
  con.add_line_interrupt();
  con.add_line("7");
  std::string line = "old";
  EXPECT_EQ(con.read_line(line, 5), LineRead::interrupted);
  // The old text is gone because read_line clears the line before it looks at the queued answer.
  EXPECT_EQ(line, "");
  EXPECT_EQ(screen_where_y(con.screen()), 1);
  EXPECT_EQ(con.read_line(line, 5), LineRead::entered);
  EXPECT_EQ(line, "7");
}

TEST(FakeConsole, EveryWaitIsRecordedWithTheScreenAsItWas) {
  FakeConsole con;
  std::vector<std::string> seen;
  con.on_wait = [&](const TextScreen& s) { seen.push_back(screen_text(s, 1, 1, 3)); };
  screen_write(con.screen(), "one");
  con.pause(500);
  // The carriage return puts "two" over "one", so the two recorded texts show that the callback
  // ran during each wait.
  screen_write(con.screen(), "\rtwo");
  con.read_code();
  ASSERT_EQ(con.waits.size(), 2u);
  EXPECT_EQ(con.waits[0].kind, FakeConsole::Wait::pause);
  EXPECT_EQ(con.waits[0].milliseconds, 500);
  EXPECT_EQ(con.waits[1].kind, FakeConsole::Wait::key);
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
