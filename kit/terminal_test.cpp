// The kit on a real pseudo-terminal, as a BBS runs a door: raw mode during
// the call and the terminal's modes back afterwards, the local status line
// and sysop keys, and SIGHUP as carrier loss. Each call runs in a child
// process whose standard I/O is the pty's slave end.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "kit/kit.h"
#include "platform/testing/pty_program.h"
#include "platform/testing/temp_dir.h"

namespace {

// Runs `call` as a door's call in a child on the pseudo-terminal; the child
// ends with the call's errorlevel as its exit status.
bool start_kit_call(PtyProgram& child, const std::string& dir, const std::function<void()>& call) {
  return child.start_call(dir, [&] {
    kit_reset();
    kit_use_memory_line(nullptr);
    kit_set_exit_handler([](int level) { _exit(level); });
    call();
  });
}

void remote_call() {
  door_control.kit_notice_off = true;
  std::snprintf(door_control.log_file_name, sizeof door_control.log_file_name, "TALLY001.LOG");
  kit_init();
  kit_log_open();
  kit_printf("`bright white`Ready?");
  kit_get_answer("Y");
  kit_printf("Done\n\r");
  kit_exit(0, false);
}

TEST(Terminal, StandardIoIsRawDuringTheCallAndRestoredAfter) {
  TestTempDir dir;
  dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\nJoe Caller\nJ\n10\n30\n1\n1\n");
  PtyProgram child;
  ASSERT_TRUE(start_kit_call(child, dir.path, remote_call));
  EXPECT_FALSE(child.raw()) << "a new pty starts in cooked mode";
  ASSERT_TRUE(child.shows("Ready?"));
  EXPECT_TRUE(child.raw());
  child.send("xy");
  ASSERT_TRUE(child.shows("Done"));
  EXPECT_EQ(child.wait_exit(), 0);
  EXPECT_FALSE(child.raw()) << "cooked mode is back";
  EXPECT_EQ(child.output().find("x"), std::string::npos) << "keys are not echoed";
}

TEST(Terminal, HangUpSignalIsCarrierLoss) {
  TestTempDir dir;
  dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\nJoe Caller\nJ\n10\n30\n1\n1\n");
  PtyProgram child;
  ASSERT_TRUE(start_kit_call(child, dir.path, remote_call));
  ASSERT_TRUE(child.shows("Ready?"));
  kill(child.pid(), SIGHUP);
  EXPECT_EQ(child.wait_exit(), 1);
  EXPECT_NE(dir.read("TALLY001.LOG").find("Carrier lost, exiting door"), std::string::npos);
}

TEST(Terminal, AProgramEndingWithoutKitExitStillLogsItsEnd) {
  TestTempDir dir;
  dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\nJoe Caller\nJ\n10\n30\n1\n1\n");
  PtyProgram child;
  ASSERT_TRUE(start_kit_call(child, dir.path, [] {
    door_control.kit_notice_off = true;
    std::snprintf(door_control.log_file_name, sizeof door_control.log_file_name, "TALLY001.LOG");
    kit_init();
    kit_log_open();
    std::exit(7);
  }));
  EXPECT_EQ(child.wait_exit(), 7);
  const std::string log = dir.read("TALLY001.LOG");
  EXPECT_EQ(log.substr(log.size() - 14), "Exiting door\r\n") << log;
  EXPECT_FALSE(child.raw());
}

TEST(Terminal, LocalModeShowsTheStatusLineAndTakesSysopKeys) {
  TestTempDir dir;
  setenv("LANG", "C.UTF-8", 1);
  PtyProgram child;
  ASSERT_TRUE(start_kit_call(child, dir.path, [] {
    door_control.force_local = true;
    door_control.kit_notice_off = true;
    std::snprintf(door_control.caller_name, sizeof door_control.caller_name, "Sysop Sam");
    kit_init();
    kit_set_personality("Default");
    kit_printf("\315\315 menu");
    while (true) kit_get_key(true);
  }));
  ASSERT_TRUE(child.shows("\xe2\x95\x90\xe2\x95\x90 menu")) << "CP437 as UTF-8 locally";
  EXPECT_NE(child.output().find("\x1b[1;24r"), std::string::npos) << "rows 1-24 scroll";
  EXPECT_NE(child.output().find("\x1b[25;1H"), std::string::npos);
  EXPECT_NE(child.output().find("Sysop Sam"), std::string::npos);
  EXPECT_NE(child.output().find("Alt:H D C J P"), std::string::npos);
  child.send("\x1bh");
  EXPECT_EQ(child.wait_exit(), 2);
  EXPECT_TRUE(child.shows("\x1b[r")) << "the whole screen scrolls again";
}

}  // namespace
