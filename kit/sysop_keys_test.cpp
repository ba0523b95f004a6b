// The sysop's keys of a local call: time, paging mode, chat and shell.
#include <gtest/gtest.h>

#include "kit/testing/kit_call.h"

namespace {

TEST(SysopKeys, MinutesPagingChatAndShell) {
  TestCall call;
  call.local("Joe");
  call.log_to("TALLY001.LOG");
  // Up, Up, Down; Alt-P twice; chat "hi", ESC; shell; then a key for the door.
  call.line.keys =
      "\x1b[A\x1b[A\x1b[B\x1bp\x1bp\x1b"
      "chi\x1b\x1bjz";
  // The -1 and 0 are values the checks below reject, so a call that ended before the lambda filled
  // them in would fail the test.
  int minutes = 0, page_mode = -1;
  char key = 0;
  kit_run_call([&] {
    kit_init();
    // One read works through the whole script: the sysop's keys are handled inside it, and only z
    // comes back to the door.
    key = kit_get_key(true);
    minutes = door_control.minutes_left;
    page_mode = door_control.page_mode;
    kit_exit(0, false);
  });
  EXPECT_EQ(key, 'z');
  EXPECT_EQ(minutes, 61);
  EXPECT_EQ(page_mode, 1) << "2 -> 0 -> 1";
  std::string log = call.dir.read("TALLY001.LOG");
  const char* order[] = {"Entering sysop chat mode", "Terminating sysop chat mode",
                         "Invoking operating system shell", "Returning from operating system shell",
                         "Exiting door with errorlevel 0"};
  // The search resumes at the last hit, so the messages must appear in this order; a missing one
  // leaves the position alone and the later ones are still looked for.
  std::size_t at = 0;
  for (const char* text : order) {
    std::size_t found = log.find(text, at);
    EXPECT_NE(found, std::string::npos) << text;
    at = found == std::string::npos ? at : found;
  }
  EXPECT_NE(call.sent().find("hi"), std::string::npos);
}

TEST(SysopKeys, RemoteCallersHaveNone) {
  TestCall call;
  call.dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\nJoe\nJ\n10\n30\n1\n1\n");
  call.line.keys = "\x1bhq";
  std::string got;
  int level = kit_run_call([&] {
    kit_init();
    got += kit_get_key(true);
    got += kit_get_key(true);
    kit_exit(0, false);
  });
  // In local mode ESC h ends the call with errorlevel 2, so 0 shows that the door's own exit was
  // reached.
  EXPECT_EQ(level, 0);
  EXPECT_EQ(got, "\x1bh") << "ESC h from a caller is just ESC and h";
}

}  // namespace
