// Every way a call ends: errorlevel, exit line, hang-up, and the door's
// before-exit hook running before the exit line.
#include <gtest/gtest.h>

#include "kit/kit_state.h"
#include "kit/service.h"
#include "kit/testing/kit_call.h"

namespace {

// Set back to 0 before each run, so that a count of 1 afterwards proves the hook ran exactly once.
int hook_calls = 0;
void before_exit() {
  ++hook_calls;
  // The line is a marker: its place in the log shows that the hook ran while the log was still
  // open and before the exit line.
  kit_log_write("User has voted on 0 question(s)");
}

void remote_caller(TestCall& call, int minutes = 30) {
  call.dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\nJoe Caller\nJoeC\n10\n" +
                                   std::to_string(minutes) + "\n1\n1\n");
}

// The last two lines of the log, without their time stamps.
std::string log_tail(const TestCall& call) {
  std::string log = call.dir.read("TALLY001.LOG");
  std::vector<std::string> texts;
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) break;
    std::string line = log.substr(at, end - at);
    // Entries start with '>' and their text begins at the 13th character; other lines, such as
    // headings, are left out.
    if (line.size() > 12 && line[0] == '>') texts.push_back(line.substr(12));
    at = end + 2;
  }
  // Too few entries give an empty string, which fails the comparison in the test instead of
  // indexing before the start.
  if (texts.size() < 2) return "";
  return texts[texts.size() - 2] + " / " + texts.back();
}

// One way to end a call: the set-up, the body that brings the end about, and what must be seen
// afterwards. `body` is a plain function pointer, so the lambdas in the table cannot capture
// anything.
struct Ending {
  const char* name;
  bool local;
  int minutes;
  // An escape followed by D has to be written as two literals, as in the last row: "\x1bD" would
  // read D as a further hex digit. An h is no hex digit, so "\x1bh" can stay whole.
  std::string keys;
  bool carrier_lost_at_end;
  void (*body)();
  int errorlevel;
  const char* exit_line;
  bool hung_up;
};

// Has no way out of its own: only the exception that kit_run_call's exit handler throws leaves the
// loop, so an ending that fails to come hangs the test.
void wait_for_keys() {
  while (true) kit_get_key(true);
}

TEST(Exit, EveryPathGivesItsErrorlevelAndExitLine) {
  // A requested hang-up reaches the line only for a remote caller: kit_end_call skips it in local
  // mode, hence the two G rows with different results.
  const Ending endings[] = {
      {"Q", false, 30, "", false, [] { kit_exit(0, false); }, 0, "Exiting door with errorlevel 0",
       false},
      {"G", false, 30, "", false, [] { kit_exit(0, true); }, 0, "Exiting door with errorlevel 0",
       true},
      {"G in local mode", true, 30, "", false, [] { kit_exit(0, true); }, 0,
       "Exiting door with errorlevel 0", false},
      {"caller not registered", false, 30, "", false, [] { kit_exit(1, false); }, 1,
       "Exiting door with errorlevel 1", false},
      {"carrier lost waiting", false, 30, "ab", true, wait_for_keys, 1,
       "Carrier lost, exiting door", false},
      {"carrier lost writing", false, 30, "", false,
       [] {
         // The body drops the line itself, which is why this row expects hung_up to be true
         // although kit_carrier_lost asks for no hang-up.
         kit_selected_memory_line()->hung_up = true;
         kit_printf("anyone there?");
         kit_idle();
       },
       1, "Carrier lost, exiting door", true},
      {"hang-up signal", false, 30, "", false,
       [] {
         kit_hangup_signal = 1;
         kit_idle();
       },
       1, "Carrier lost, exiting door", false},
      {"time limit", false, 2, "", false, wait_for_keys, 3,
       "User's time limit expired, exiting door", false},
      {"no time at all", false, 0, "", false, wait_for_keys, 3,
       "User's time limit expired, exiting door", false},
      {"inactivity", false, 30, "x", false, wait_for_keys, 4,
       "User keyboard inactivity time limit exceeded, exiting door", true},
      {"sysop hang-up key", true, 30, "\x1bh", false, wait_for_keys, 2,
       "System operator terminating call, exiting door", false},
      {"sysop returns the caller", true, 30,
       "\x1b"
       "D",
       false, wait_for_keys, 5, "System operator returning user to BBS, exiting door", false},
  };
  for (const Ending& e : endings) {
    TestCall call;
    if (e.local) {
      call.local("Joe Caller");
    } else {
      remote_caller(call, e.minutes);
    }
    call.log_to("TALLY001.LOG");
    call.line.keys = e.keys;
    call.line.carrier_lost_at_end = e.carrier_lost_at_end;
    hook_calls = 0;
    // Gives the errorlevel the call ended with, or -1 if the body simply returned, which no row
    // expects.
    int level = kit_run_call([&] {
      kit_init();
      door_control.before_exit_hook = before_exit;
      kit_log_open();
      e.body();
    });
    EXPECT_EQ(level, e.errorlevel) << e.name;
    EXPECT_EQ(hook_calls, 1) << e.name;
    // Comparing the last two entries as one string checks the order as well, and that nothing was
    // logged between them or after the exit line.
    EXPECT_EQ(log_tail(call), std::string("User has voted on 0 question(s) / ") + e.exit_line)
        << e.name;
    EXPECT_EQ(call.line.hung_up, e.hung_up) << e.name;
  }
}

// Both calls run until a limit ends them; the errorlevels are ignored, as only the warnings sent
// on the way count here.
TEST(Exit, CallersAreWarnedBeforeTheLimits) {
  TestCall slow;
  remote_caller(slow, 30);
  slow.line.carrier_lost_at_end = false;
  kit_run_call([] {
    kit_init();
    while (true) kit_get_key(true);
  });
  EXPECT_NE(slow.sent().find("Are you still there? Press a key within 30 seconds."),
            std::string::npos);

  TestCall late;
  remote_caller(late, 2);
  late.line.carrier_lost_at_end = false;
  // Raises the inactivity limit so that the silent caller reaches the two-minute time limit first.
  late.config("InactivityTimeout 1000\n");
  kit_run_call([] {
    kit_init();
    while (true) kit_get_key(true);
  });
  EXPECT_NE(late.sent().find("Only 2 minutes left in this door."), std::string::npos);
  EXPECT_NE(late.sent().find("Only 1 minute left in this door."), std::string::npos);
}

TEST(Exit, MinutesLeftCountDown) {
  TestCall call;
  remote_caller(call, 10);
  call.line.keys = "a";
  std::vector<int> seen;
  kit_run_call([&] {
    kit_init();
    seen.push_back(door_control.minutes_left);
    // Moves the simulated clock instead of waiting. After 61 seconds 539 of 600 are left and show
    // as 9; after 121 seconds 479 are left and show as 8, so a begun minute counts as a whole one.
    kit_selected_memory_line()->clock += 61;
    kit_idle();
    seen.push_back(door_control.minutes_left);
    kit_selected_memory_line()->clock += 60;
    kit_idle();
    seen.push_back(door_control.minutes_left);
    kit_exit(0, false);
  });
  EXPECT_EQ(seen, (std::vector<int>{10, 9, 8}));
}

// Covers a start that fails inside kit_init. The second case has a file with the right name but
// only two lines, which read_door32_sys refuses, so the search reports it as malformed and not as
// missing.
TEST(Exit, NoDropFileIsACriticalErrorWithItsOwnErrorlevelAndReason) {
  struct Case {
    const char* contents;  // "" for no drop file at all
    int level;
    const char* reason;
  } cases[] = {
      {"", KitExitNoDropFile, "no drop file (DOOR32.SYS"},
      {"2\nnot a number\n", KitExitBadDropFile, "is not a drop file of a layout"},
  };
  for (const Case& c : cases) {
    const char* contents = c.contents;
    TestCall call;
    if (*contents) call.dir.write("DOOR32.SYS", contents);
    call.log_to("TALLY001.LOG");
    // Installed before kit_init, unlike in the test of endings above, because here the run is
    // expected to end inside kit_init.
    door_control.before_exit_hook = before_exit;
    hook_calls = 0;
    int level = kit_run_call([] {
      kit_init();
      kit_log_open();
    });
    EXPECT_EQ(level, c.level);
    const std::string critical =
        "Critical Error [OpenDoors]: Unable to read door information (drop) file.\n";
    // The message must be the very first console output; the reason may follow anywhere after it.
    EXPECT_EQ(call.line.console.substr(0, critical.size()), critical);
    EXPECT_NE(call.line.console.find(c.reason), std::string::npos) << call.line.console;
    // The failure is told on the console and in the log, and nothing goes out on the caller's
    // line.
    EXPECT_EQ(call.sent(), "");
    EXPECT_EQ(hook_calls, 0);
    // The log has the reason, and no exit line of a call that never began.
    const std::string log = call.dir.read("TALLY001.LOG");
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_EQ(log.find("Exiting door"), std::string::npos) << log;
  }
}

}  // namespace
