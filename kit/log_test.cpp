// The log file of whole calls: exact bytes on disk.
#include <gtest/gtest.h>

#include "kit/testing/kit_call.h"

namespace {

TEST(Log, AQuickCallExactly) {
  TestCall call;
  call.local("Joe Caller");
  call.log_to("TALLY001.LOG");
  call.line.keys = "Q";
  kit_run_call([] {
    kit_init();
    // Opening writes the header and the "entering door" line; kit_log_write then finds the log
    // open and adds only its own line.
    kit_log_open();
    kit_log_write("Using Default database file TALLYBOX.USR & TALLYBOX.QST");
    kit_get_answer("Q");
    kit_exit(0, false);
  });
  // Monday 21 December 2026, 21:05:03 UTC; the key arrives a second later.
  EXPECT_EQ(call.dir.read("TALLY001.LOG"),
            "\r\n----------  Mon 21 Dec 26, Tallybox 2.00\r\n"
            "> 21:05:03  Joe Caller entering door\r\n"
            "> 21:05:03  Using Default database file TALLYBOX.USR & TALLYBOX.QST\r\n"
            "> 21:05:03  Exiting door with errorlevel 0\r\n");
}

TEST(Log, AppendsAHeaderPerCall) {
  TestCall call;
  call.dir.write("TALLY001.LOG", "old\r\n");
  call.local("Joe");
  call.log_to("TALLY001.LOG");
  kit_run_call([] {
    kit_init();
    kit_log_open();
    kit_exit(0, false);
  });
  // Seven bytes are the five of the old line plus the CR LF that begins every header, so the old
  // text is kept and the new call follows it.
  EXPECT_EQ(call.dir.read("TALLY001.LOG").substr(0, 7), "old\r\n\r\n");
}

TEST(Log, DisableLoggingWritesNothingAndSaysSuccess) {
  TestCall call;
  call.local("Joe");
  call.log_to("TALLY001.LOG");
  // The keyword alone turns logging off; the "No" after it does not count.
  call.config("DisableLogging No\n");
  // -1 is a value neither function returns, so a call that never got this far would show.
  int opened = -1, written = -1;
  kit_run_call([&] {
    kit_init();
    opened = kit_log_open();
    written = kit_log_write("hello");
    kit_exit(0, false);
  });
  EXPECT_TRUE(door_control.logging_disabled);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(written, 1);
  EXPECT_FALSE(std::filesystem::exists(call.dir / "TALLY001.LOG"));
}

TEST(Log, AFailedOpenIsRetriedAtTheNextLine) {
  TestCall call;
  call.local("Joe");
  // The directory does not exist yet, so the first open fails and log_open stays false.
  call.log_to("logs/TALLY001.LOG");
  int first = -1, second = -1;
  kit_run_call([&] {
    kit_init();
    first = kit_log_open();
    std::filesystem::create_directory("logs");
    // kit_log_write opens the log again by itself, which is why the header and the "entering door"
    // line still come before this one.
    second = kit_log_write("later line");
    kit_exit(0, false);
  });
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(call.dir.read("logs/TALLY001.LOG"),
            "\r\n----------  Mon 21 Dec 26, Tallybox 2.00\r\n"
            "> 21:05:03  Joe entering door\r\n"
            "> 21:05:03  later line\r\n"
            "> 21:05:03  Exiting door with errorlevel 0\r\n");
}

TEST(Log, LogFileNameLineIsOnlyADefault) {
  TestCall call;
  call.local("Joe");
  call.config("LogFileName OTHER.LOG\n");
  // log_name takes door_control's name first and looks at the configured one only when that is
  // empty.
  call.log_to("TALLY001.LOG");
  kit_run_call([] {
    kit_init();
    kit_log_open();
    kit_exit(0, false);
  });
  EXPECT_TRUE(std::filesystem::exists(call.dir / "TALLY001.LOG"));
  EXPECT_FALSE(std::filesystem::exists(call.dir / "OTHER.LOG"));
}

}  // namespace

namespace {

// The open succeeds but writing the header fails, which closes the log again. Each later line
// therefore repeats the open and the failure, and only log_failure_told keeps the message from
// being repeated.
TEST(Log, ALogThatCannotBeWrittenIsToldOnTheConsoleOncePerCall) {
  TestCall call;
  call.dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\nJoe Caller\nJ\n10\n30\n0\n1\n");
  call.log_to("/dev/full");  // every write fails with ENOSPC
  call.line.carrier_lost_at_end = false;
  kit_run_call([] {
    kit_init();
    kit_log_write("first");
    kit_log_write("second");
    kit_exit(0, false);
  });
  const std::string told =
      "cannot write the log \"/dev/full\": No space left on device; free some disk space";
  const std::size_t at = call.line.console.find(told);
  EXPECT_NE(at, std::string::npos) << call.line.console;
  // Searching from one past the first match finds any second copy.
  EXPECT_EQ(call.line.console.find(told, at + 1), std::string::npos) << "once";
}

}  // namespace
