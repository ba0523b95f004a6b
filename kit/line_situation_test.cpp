// Which line the kit takes, for the descriptor situations real BBSes
// create: built here from real pseudo-terminals, socket pairs, pipes,
// /dev/null and files, each whole call run through kit_init.
#include "kit/line_situation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/testing/kit_call.h"
#include "kit/testing/stdio_swap.h"

namespace {

// pty: a pseudo-terminal whose other end this process holds, as a BBS that
// relays the call through it. console: one whose other end another process
// holds (the terminal the BBS itself was started on).
enum class Io { pty, console, named_socket, pipe, null, file, closed };
// What the drop file gives as its socket number: the door's end of the socket pair, -1, a number
// nothing has open, or an open descriptor of the wrong kind.
enum class Named { socket, minus_one, closed_number, a_pipe };

struct Case {
  const char* what;
  Io in, out;
  Named named;
  LineChoice choice;
  bool socket;       // the call went out on the socket
  // With nullptr the log may still hold other lines; it just must not mention DOOR32.SYS.
  const char* note;  // part of the log line expected, or nullptr for none
};

// The first two rows differ only in who holds the terminal's other end, yet expect opposite lines,
// so knowing that standard input is a terminal does not settle the choice.
const Case cases[] = {
    {"Magicka/WWIV stdio: relayed pty, their socket left open", Io::pty, Io::pty, Named::socket,
     LineChoice::automatic, false, nullptr},
    {"socket door of a BBS started on a terminal", Io::console, Io::console, Named::socket,
     LineChoice::automatic, true, nullptr},
    {"socket door with /dev/null on standard I/O (Synchronet)", Io::null, Io::null, Named::socket,
     LineChoice::automatic, true, nullptr},
    {"the socket itself on standard I/O", Io::named_socket, Io::named_socket, Named::socket,
     LineChoice::automatic, true, nullptr},
    {"standard input a terminal, output thrown away", Io::pty, Io::null, Named::socket,
     LineChoice::automatic, true, nullptr},
    {"a plain file on standard I/O", Io::file, Io::file, Named::socket, LineChoice::automatic, true,
     nullptr},
    {"standard I/O closed", Io::closed, Io::closed, Named::socket, LineChoice::automatic, true,
     nullptr},
    {"pipes and an open socket: a guess, said in the log", Io::pipe, Io::pipe, Named::socket,
     LineChoice::automatic, false, "-LINESOCKET"},
    {"-1 in the drop file (ENiGMA, Synchronet Standard)", Io::pty, Io::pty, Named::minus_one,
     LineChoice::automatic, false, nullptr},
    {"a number that is no open descriptor", Io::pty, Io::pty, Named::closed_number,
     LineChoice::automatic, false, nullptr},
    {"a number that is a pipe, not a socket", Io::pty, Io::pty, Named::a_pipe,
     LineChoice::automatic, false, nullptr},
    {"SOCKET asked for, none named", Io::pty, Io::pty, Named::minus_one, LineChoice::socket, false,
     "set to SOCKET"},
    {"STDIO asked for on /dev/null", Io::null, Io::pipe, Named::socket, LineChoice::standard_io,
     false, nullptr},
    {"SOCKET asked for on a relayed pty", Io::pty, Io::pty, Named::socket, LineChoice::socket, true,
     nullptr},
};

// Owns every descriptor a case makes; -1 marks one not made. Callers get plain numbers and must
// not close them.
struct Situation {
  int sock[2] = {-1, -1};  // [0] the door's, [1] the caller's
  int master = -1, slave = -1;
  pid_t console_holder = -1;
  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
  int null = -1, file = -1, named_pipe[2] = {-1, -1};
  std::string stdout_seen;

  ~Situation() {
    // The guard matters: kill() with -1, the value when nothing was forked or fork failed, would
    // signal every process this user may signal.
    if (console_holder > 0) {
      kill(console_holder, SIGKILL);
      waitpid(console_holder, nullptr, 0);
    }
    for (int fd : {sock[0], sock[1], master, slave, in_pipe[0], in_pipe[1], out_pipe[0],
                   out_pipe[1], null, file, named_pipe[0], named_pipe[1]}) {
      if (fd >= 0) close(fd);
    }
  }

  void make_pty(bool held_elsewhere) {
    // A terminal already made is kept, so both standard streams can share it.
    if (slave >= 0) return;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    if (!held_elsewhere) return;
    // The child inherits the master, which keeps the terminal from hanging up once this process
    // closes its own copy.
    console_holder = fork();
    ASSERT_GE(console_holder, 0);
    if (console_holder == 0) {
      // The child must never return into the test run; pause() comes back after a handled signal,
      // hence the loop.
      for (;;) pause();
    }
    close(master);
    // Keeps the destructor from closing the number again, and tells the test that there is no
    // master to read.
    master = -1;
  }

  // The descriptor to put on standard input (output: `for_output`).
  int descriptor(Io io, bool for_output) {
    switch (io) {
      case Io::pty:
      case Io::console:
        make_pty(io == Io::console);
        return slave;
      case Io::named_socket:
        return sock[0];
      case Io::pipe:
        if (for_output) {
          if (pipe(out_pipe) != 0) return -1;
          return out_pipe[1];
        }
        if (pipe(in_pipe) != 0) return -1;
        return in_pipe[0];
      case Io::null:
        if (null < 0) null = open("/dev/null", O_RDWR);
        return null;
      case Io::file:
        if (file < 0) file = open("stdio.txt", O_RDWR | O_CREAT, 0644);
        return file;
      case Io::closed:
        return -1;
    }
    return -1;
  }

  long handle(Named named) {
    switch (named) {
      case Named::socket:
        return sock[0];
      case Named::minus_one:
        return -1;
      case Named::closed_number:
        // Relies on the test process never having this many descriptors open.
        return 250;
      case Named::a_pipe:
        if (pipe(named_pipe) != 0) return -1;
        return named_pipe[0];
    }
    return -1;
  }
};

TEST(LineSituation, EachBbsSituationGetsTheLineItMeans) {
  unsetenv("SBBSNODE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestCall call;
    // No in-memory line here: the test reads what arrives on real descriptors.
    kit_use_memory_line(nullptr);
    call.log_to("TALLY001.LOG");
    call.config("CallerLine AUTO\nNoTelnetNegotiation\n");
    door_control.line_choice = c.choice;
    Situation s;
    // Must come before descriptor() and handle(), which both hand out sock[0].
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s.sock), 0);
    const int in = s.descriptor(c.in, false);
    // One descriptor serves both directions except for pipes, whose ends each work one way:
    // pipe/pipe gives in_pipe[0] and out_pipe[1], while pty/pty gives the slave twice.
    const int out = c.out == c.in && c.in != Io::pipe ? in : s.descriptor(c.out, true);
    const long handle = s.handle(c.named);
    // The second line carries the number under test, so minus_one writes "2\n-1\n38400\n" and so
    // on. The first line stays 2 (telnet) even where no usable socket is named.
    call.dir.write("door32.sys",
                   "2\n" + std::to_string(handle) + "\n38400\nTest BBS\n1\nJoe\nJ\n10\n30\n1\n1\n");
    {
      StdioSwap swap;
      swap.put(STDIN_FILENO, in);
      swap.put(STDOUT_FILENO, out);
      kit_run_call([] {
        kit_init();
        kit_display_string("on the line");
        kit_exit(0, false);
      });
      // Standard output has to be back before the checks below, since gtest prints its failures
      // there.
      swap.restore();
    }
    const std::string on_socket = drain(s.sock[1], 50);
    // Output is read from the far end: the master for a pty, the read end for a pipe. A console's
    // master belongs to the child, so that case yields an empty string, as do /dev/null, a file
    // and closed output.
    const std::string on_stdout = s.master >= 0        ? drain(s.master, 50)
                                  : s.out_pipe[0] >= 0 ? drain(s.out_pipe[0], 50)
                                                       : "";
    // Checks both ways: where the socket is not expected, the text must be absent from it too.
    EXPECT_EQ(on_socket.find("on the line") != std::string::npos, c.socket) << on_socket;
    if (!c.socket && (c.out == Io::pty || c.out == Io::pipe)) {
      EXPECT_NE(on_stdout.find("on the line"), std::string::npos) << on_stdout;
    }
    const std::string log = call.dir.read("TALLY001.LOG");
    if (c.note) {
      EXPECT_NE(log.find(c.note), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find("DOOR32.SYS"), std::string::npos) << log;
    }
  }
}

// Where /proc cannot be asked, a terminal on standard input is taken for the
// caller's, and the log says how to take the socket.
TEST(LineSituation, AnUnknownTerminalIsTakenForTheCallersWithANote) {
  // Filled in by hand with no real descriptors, so decide_line is tested apart from the probing.
  LineSituation s;
  s.socket_named = true;
  s.in = s.out = DescriptorKind::terminal;
  const LineDecision d = decide_line(s);
  EXPECT_FALSE(d.socket);
  EXPECT_NE(d.note.find("-LINESOCKET"), std::string::npos);
  EXPECT_NE(d.note.find("CallerLine SOCKET"), std::string::npos);
}

}  // namespace
