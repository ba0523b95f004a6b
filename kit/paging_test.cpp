// kit_page_sysop through a whole call with a scripted clock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>

#include "kit/testing/kit_call.h"

namespace {

// Plays one whole call and returns what the caller was sent, so keys and clock settings must be in
// place beforehand. The default page_mode of 2 is neither 0 nor 1, so kit_paging_allowed_now goes
// on to compare the hours.
std::string page(TestCall& call, const std::string& config, int page_mode = 2,
                 const std::string& caller = "Joe Caller") {
  call.dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\n" + caller + "\nJ\n10\n30\n0\n1\n");
  call.config(config);
  call.log_to("TALLY001.LOG");
  call.line.carrier_lost_at_end = false;
  kit_run_call([&] {
    kit_init();
    // Set after kit_init so that the test's mode is the one in force when kit_page_sysop checks
    // it.
    door_control.page_mode = static_cast<std::uint8_t>(page_mode);
    kit_page_sysop();
    kit_exit(0, false);
  });
  return call.sent();
}

bool logged(const TestCall& call, const std::string& text) {
  return call.dir.read("TALLY001.LOG").find(text) != std::string::npos;
}

// Each new second sends one dot: with the end at start + 5 and a clock moving one second per
// kit_idle, dots fall at 1, 2, 3, 4 and 5, then the loop ends.
TEST(Paging, WithinTheHoursTheSysopIsPagedForPageDuration) {
  TestCall call;
  call.line.keys = "I need help\r";
  // The call is on a Monday at 21:05.
  std::string sent = page(call, "MondayPagingHours 8:00 22:00\nPageDuration 5\n");
  EXPECT_NE(sent.find("I need help\n\rPaging system operator.....\n\r"), std::string::npos) << sent;
  EXPECT_NE(sent.find("does not appear to be available"), std::string::npos);
  EXPECT_TRUE(logged(call, "User paging system operator\r\n"));
  EXPECT_TRUE(logged(call, "Reason for chat: I need help\r\n"));
  EXPECT_EQ(std::count(call.line.console.begin(), call.line.console.end(), '\a'), 5);
}

// At 21:05 the minute is 1265. Hours up to 21:00 end at 1260; 22:00 to 6:00 is 1320 to 360, and
// 1265 is neither past the one nor before the other. Mode 0 refuses before the hours are looked
// at.
TEST(Paging, OutsideTheHoursOrSwitchedOffNobodyIsPaged) {
  struct Case {
    const char* config;
    int page_mode;
  } cases[] = {
      {"MondayPagingHours 8:00 21:00\n", 2},
      {"MondayPagingHours 22:00 6:00\n", 2},
      {"", 0},
  };
  for (const Case& c : cases) {
    TestCall call;
    call.line.keys = "why\r";
    std::string sent = page(call, c.config, c.page_mode);
    EXPECT_NE(sent.find("not available for chat at this time"), std::string::npos) << c.config;
    EXPECT_FALSE(logged(call, "User paging system operator")) << c.config;
  }
  TestCall always;
  always.line.keys = "why\r";
  page(always, "MondayPagingHours 8:00 21:00\n", 1);
  EXPECT_TRUE(logged(always, "User paging system operator")) << "page_mode 1 ignores the hours";

  // 20:00 to 2:00 is 1200 to 120: the start is after the end, so having reached 1200 is enough.
  TestCall overnight;
  overnight.line.keys = "why\r";
  page(overnight, "MondayPagingHours 20:00 2:00\n");
  EXPECT_TRUE(logged(overnight, "User paging system operator")) << "hours past midnight";
}

TEST(Paging, AnEmptyReasonPagesNobody) {
  TestCall call;
  call.line.keys = "\r";
  page(call, "");
  EXPECT_FALSE(logged(call, "User paging system operator"));
}

// The sysop's page command: a script that keeps its arguments, one per
// NUL-ended field, and answers with the exit status given.
std::string page_script(TestCall& call, const std::string& body) {
  const std::string path = call.dir.path + "/page-sysop";
  // The shell's printf repeats its format for each argument, and no argument can hold a NUL, so
  // the file shows where each one stops, even with spaces or quotes inside.
  call.dir.write("page-sysop", "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + call.dir.path +
                                   "/args.out\"\n" + body + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

// The reason is full of characters a shell would act on; they must arrive byte for byte, so the
// arguments have to travel as a list and not as one command line.
TEST(Paging, ThePageCommandGetsNodeCallerAndReasonLiterallyAndAnswers) {
  const std::string reason = "He said \"hi\" $HOME; `id` & rm -rf / 'x'";
  struct Case {
    const char* name;
    const char* body;
    const char* shown;
  } cases[] = {
      {"available", "exit 0", "The system operator has been paged and will be with you shortly."},
      {"not available", "exit 3", "does not appear to be available right now."},
  };
  for (const Case& c : cases) {
    TestCall call;
    call.line.keys = reason + "\r";
    // With a step of 0 kit_idle never moves the time towards the page's end, so only the program's
    // exit ends the wait.
    call.line.clock_step = 0;  // the page waits for the program, however long it takes
    const std::string command = page_script(call, c.body);
    const std::string sent =
        page(call, "MondayPagingHours 0:00 23:59\nPageDuration 60\nPageCommand " + command + "\n");
    EXPECT_NE(sent.find(c.shown), std::string::npos) << c.name << ": " << sent;
    // The length is given because the literal has NULs inside: 1 + 1 + 10 + 1 = 13 bytes for node
    // and name.
    EXPECT_EQ(call.dir.read("args.out"), std::string("1\0Joe Caller\0", 13) + reason + '\0')
        << c.name;
    EXPECT_EQ(call.line.console.find('\a'), std::string::npos) << c.name << ": no bells";
  }
}

TEST(Paging, ThePageCommandGetsACallersLettersInTheLocalesCharacterSet) {
  // The umlauts and the sharp s take two bytes each in UTF-8 and one in CP437, hence 17 against
  // 14. The second literal is split before the e, which \xe1 would otherwise take as another hex
  // digit.
  struct Case {
    const char* locale;
    std::string args;
  } cases[] = {
      {"C.UTF-8", std::string("1\0Björn\0Grüße\0", 17)},
      {"C", std::string("1\0Bj\x94rn\0Gr\x81\xe1"
                        "e\0",
                        14)},
  };
  const char* saved = std::getenv("LC_ALL");
  // Copied at once, since setenv may invalidate the pointer getenv gave.
  const std::string kept = saved ? saved : "";
  for (const Case& c : cases) {
    setenv("LC_ALL", c.locale, 1);
    TestCall call;
    call.line.keys = "Grüße\r";  // typed on a UTF-8 terminal
    call.line.clock_step = 0;
    const std::string command = page_script(call, "exit 0");
    page(call, "MondayPagingHours 0:00 23:59\nPageDuration 60\nPageCommand " + command + "\n", 2,
         "Björn");
    EXPECT_EQ(call.dir.read("args.out"), c.args) << c.locale;
  }
  // Later tests in this process share the environment; a variable that was unset goes back to
  // unset, not to empty.
  if (saved) {
    setenv("LC_ALL", kept.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

TEST(Paging, APageCommandThatCannotRunOrDoesNotAnswerMeansNotAvailable) {
  {
    TestCall call;
    call.line.keys = "help\r";
    const std::string sent =
        page(call, "MondayPagingHours 0:00 23:59\nPageCommand /no/such/pager\n");
    EXPECT_NE(sent.find("does not appear to be available"), std::string::npos) << sent;
    EXPECT_NE(call.line.console.find("cannot run the page command \"/no/such/pager\""),
              std::string::npos)
        << call.line.console;
    EXPECT_TRUE(logged(call, "No such file or directory"));
  }
  {
    TestCall call;
    call.line.keys = "help\r";
    // Three seconds pass on the scripted clock while the script still sleeps, so the page times
    // out without a real wait.
    const std::string command = page_script(call, "sleep 30");
    const std::string sent =
        page(call, "MondayPagingHours 0:00 23:59\nPageDuration 3\nPageCommand " + command + "\n");
    EXPECT_NE(sent.find("does not appear to be available"), std::string::npos) << sent;
    EXPECT_TRUE(logged(call, "Page command did not answer in time"));
  }
}

// page() would turn off carrier_lost_at_end, so the call is set up by hand. Once the keys run out,
// kit_idle calls kit_carrier_lost and page_through_command never reaches its own stop_program; the
// program is held in KitState, which outlives that function's loop.
TEST(Paging, ACallThatEndsDuringThePageStopsThePageCommand) {
  TestCall call;
  call.line.keys = "help\r";  // then the caller hangs up
  // The real clock: a memory line tells a hang-up to the service step only then.
  call.line.scripted_clock = false;
  const std::string command = page_script(call, "sleep 30");
  call.dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\nJoe Caller\nJ\n10\n30\n0\n1\n");
  std::string config = "PageDuration 60\nPageCommand " + command + "\n";
  for (const char* day :
       {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}) {
    config += std::string(day) + "PagingHours 0:00 0:00\n";  // equal times: all day
  }
  call.config(config);
  const int level = kit_run_call([] {
    kit_init();
    kit_page_sysop();
    kit_exit(0, false);
  });
  EXPECT_EQ(level, 1) << "carrier lost";
  // No child of the test is left running (0 would mean one still runs).
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "the page command was stopped and collected";
  // A child that had ended but was not collected would have given its pid above; ECHILD means
  // there was none at all.
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
