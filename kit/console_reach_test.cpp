// The sysop's bells and notes against every kind of standard error a BBS
// gives: only a terminal of the sysop's hears a bell, a pipe or a file gets
// the notes' text, the caller's own line gets nothing. The pipe is copied
// into the caller's stream by the test, as Synchronet does with a door's
// standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>

#include "kit/sysop_note.h"
#include "kit/testing/kit_call.h"
#include "kit/testing/stdio_swap.h"

namespace {

enum class Err { sysop_terminal, pipe_copied_to_caller, file, callers_terminal };

struct Case {
  const char* what;
  Err err;
  bool sysop_hears_bells;
  bool note_kept;  // the note's text is somewhere the sysop can read it
};

TEST(ConsoleReach, BellsOnlyOnASysopsTerminalNeverOnTheCallersSide) {
  const Case cases[] = {
      {"a terminal of the sysop's", Err::sysop_terminal, true, true},
      {"a pipe the BBS copies to the caller", Err::pipe_copied_to_caller, false, true},
      {"a file", Err::file, false, true},
      {"the caller's own terminal", Err::callers_terminal, false, false},
  };
  unsetenv("SBBSNODE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestCall call;
    kit_use_memory_line(nullptr);
    call.log_to("TALLY001.LOG");
    call.config("PageDuration 2\n");
    call.dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\nJoe\nJ\n10\n30\n1\n1\n");
    int caller_master, caller, sysop_master = -1, sysop = -1, pipe_fds[2] = {-1, -1};
    ASSERT_EQ(openpty(&caller_master, &caller, nullptr, nullptr, nullptr), 0);
    int err = -1;
    switch (c.err) {
      case Err::sysop_terminal:
        ASSERT_EQ(openpty(&sysop_master, &sysop, nullptr, nullptr, nullptr), 0);
        err = sysop;
        break;
      case Err::pipe_copied_to_caller:
        ASSERT_EQ(pipe(pipe_fds), 0);
        err = pipe_fds[1];
        break;
      case Err::file:
        err = open("door.err", O_WRONLY | O_CREAT | O_APPEND, 0644);
        break;
      case Err::callers_terminal:
        err = caller;
        break;
    }
    ASSERT_EQ(write(caller_master, "help\r", 5), 5);
    {
      StdioSwap swap;
      swap.put(STDIN_FILENO, caller);
      swap.put(STDOUT_FILENO, caller);
      swap.put(STDERR_FILENO, err);
      kit_run_call([] {
        kit_init();
        door_control.page_mode = 1;
        kit_sysop_note("the sysop's note");
        kit_page_sysop();
        kit_exit(0, false);
      });
      swap.restore();
    }
    std::string callers_stream = drain(caller_master, 50);
    std::string sysop_side;
    if (pipe_fds[0] >= 0) {
      close(pipe_fds[1]);
      const std::string copied = drain(pipe_fds[0], 50);
      callers_stream += copied;
      sysop_side = copied;
      close(pipe_fds[0]);
    }
    if (sysop_master >= 0) sysop_side = drain(sysop_master, 50);
    if (c.err == Err::file) sysop_side = call.dir.read("door.err");
    EXPECT_NE(callers_stream.find("Paging system operator"), std::string::npos) << callers_stream;
    EXPECT_EQ(std::count(callers_stream.begin(), callers_stream.end(), '\a'), 0) << callers_stream;
    EXPECT_EQ(std::count(sysop_side.begin(), sysop_side.end(), '\a') > 0, c.sysop_hears_bells)
        << sysop_side;
    EXPECT_EQ(sysop_side.find("the sysop's note") != std::string::npos, c.note_kept) << sysop_side;
    if (!c.note_kept) {
      EXPECT_EQ(callers_stream.find("the sysop's note"), std::string::npos) << callers_stream;
    }
    EXPECT_NE(call.dir.read("TALLY001.LOG").find("the sysop's note"), std::string::npos);
    for (int fd : {caller_master, caller, sysop_master, sysop}) {
      if (fd >= 0) close(fd);
    }
    if (c.err == Err::file) close(err);
  }
}

}  // namespace
