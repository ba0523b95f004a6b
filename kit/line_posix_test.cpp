// A DOOR32.SYS socket carrying raw telnet: a real socket pair, the kit on one
// end, the "caller" on the other.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kit/testing/kit_call.h"

namespace {

std::string read_all(int fd) {
  std::string got;
  char buffer[256];
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) break;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// A socket pair: the kit's end named on line 2 of the call's DOOR32.SYS, the
// caller's end returned in fds[1]. The real line, not the memory one.
void socket_call(TestCall& call, int (&fds)[2]) {
  kit_use_memory_line(nullptr);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  call.dir.write("door32.sys",
                 "2\n" + std::to_string(fds[0]) + "\n38400\nTest BBS\n1\nJoe\nJ\n10\n30\n1\n1\n");
}

TEST(SocketLine, TelnetNegotiationFilteredAndIacDoubled) {
  TestCall call;
  int fds[2] = {-1, -1};
  ASSERT_NO_FATAL_FAILURE(socket_call(call, fds));
  // The client's negotiation, then a key, then CR NUL (telnet's ENTER).
  const std::string from_caller("\xff\xfd\x01\xff\xfb\x03y\xff\xfa\x18\x00xterm\xff\xf0\r\0", 19);
  ASSERT_EQ(write(fds[1], from_caller.data(), from_caller.size()),
            static_cast<ssize_t>(from_caller.size()));
  std::string answers;
  int level = kit_run_call([&] {
    kit_init();
    kit_display_string("\xff\xdb");
    answers += kit_get_answer("YN");
    answers += kit_get_answer("\r");
    kit_exit(0, true);
  });
  EXPECT_EQ(level, 0);
  EXPECT_EQ(answers, "Y\r");
  // The door's offer (WILL ECHO, WILL SUPPRESS-GO-AHEAD), the doubled IAC,
  // then its acceptance of the client's own SUPPRESS-GO-AHEAD; the client's
  // DO ECHO answers the offer and gets no reply.
  EXPECT_EQ(read_all(fds[1]), "\xff\xfb\x01\xff\xfb\x03\xff\xff\xdb\xff\xfd\x03");
  char byte;
  EXPECT_EQ(read(fds[1], &byte, 1), 0) << "hang-up closed the socket";
  close(fds[1]);
}

TEST(SocketLine, CallerHangingUpIsCarrierLoss) {
  TestCall call;
  int fds[2] = {-1, -1};
  ASSERT_NO_FATAL_FAILURE(socket_call(call, fds));
  call.log_to("TALLY001.LOG");
  close(fds[1]);
  int level = kit_run_call([] {
    kit_init();
    kit_get_key(true);
  });
  EXPECT_EQ(level, 1);
  EXPECT_NE(call.dir.read("TALLY001.LOG").find("Carrier lost, exiting door"), std::string::npos);
  close(fds[0]);
}

// A BBS that runs the door on standard I/O but leaves its socket open and
// named in DOOR32.SYS: with the line set to standard I/O the socket is never
// touched, by keyword or by the door's choice.
TEST(SocketLine, StandardIoChosenLeavesANamedSocketAlone) {
  for (bool by_keyword : {true, false}) {
    TestCall call;
    int fds[2];
    ASSERT_NO_FATAL_FAILURE(socket_call(call, fds));
    if (by_keyword) {
      call.config("CallerLine stdio\n");
    } else {
      door_control.line_choice = LineChoice::standard_io;
      call.config("CallerLine socket\n");  // the door's choice wins
    }
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const int saved_stdout = dup(STDOUT_FILENO);
    dup2(out[1], STDOUT_FILENO);
    kit_run_call([] {
      kit_init();
      kit_display_string("on stdout");
      kit_exit(0, false);
    });
    dup2(saved_stdout, STDOUT_FILENO);
    close(saved_stdout);
    close(out[1]);
    EXPECT_EQ(read_all(out[0]), "on stdout") << by_keyword;
    EXPECT_EQ(read_all(fds[1]), "") << "no telnet offer, no output on the socket";
    close(out[0]);
    close(fds[0]);
    close(fds[1]);
  }
}

}  // namespace
