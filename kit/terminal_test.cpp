// The kit on a real pseudo-terminal, as a BBS runs a door: raw mode during
// the call and the terminal's modes back afterwards, the local status line
// and sysop keys, and SIGHUP as carrier loss. Each call runs in a child
// process whose standard I/O is the pty's slave end.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "kit/kit.h"
#include "platform/testing/temp_dir.h"

namespace {

struct PtyChild {
  int master = -1;
  pid_t pid = -1;
  std::string seen;

  // Runs `call` in a child on a new 80 x 25 pty; the child ends with the
  // call's errorlevel as its exit status.
  PtyChild(const std::string& dir, const std::function<void()>& call) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(99);
      kit_reset();
      kit_use_memory_line(nullptr);
      kit_set_exit_handler([](int level) { _exit(level); });
      call();
      _exit(98);
    }
  }
  ~PtyChild() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
  }

  // Reads until `text` has been seen (true) or ten seconds pass (false): a
  // generous bound for a loaded CI machine, not a timing check.
  bool wait_for(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[512];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  void type(const std::string& keys) {
    ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  int exit_status() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool raw() {
    termios t{};
    tcgetattr(master, &t);
    return (t.c_lflag & (ICANON | ECHO)) == 0;
  }
};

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
  PtyChild child(dir.path, remote_call);
  ASSERT_GT(child.pid, 0);
  EXPECT_FALSE(child.raw()) << "a new pty starts in cooked mode";
  ASSERT_TRUE(child.wait_for("Ready?"));
  EXPECT_TRUE(child.raw());
  child.type("xy");
  ASSERT_TRUE(child.wait_for("Done"));
  EXPECT_EQ(child.exit_status(), 0);
  EXPECT_FALSE(child.raw()) << "cooked mode is back";
  EXPECT_EQ(child.seen.find('x'), std::string::npos) << "keys are not echoed";
}

TEST(Terminal, HangUpSignalIsCarrierLoss) {
  TestTempDir dir;
  dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\nJoe Caller\nJ\n10\n30\n1\n1\n");
  PtyChild child(dir.path, remote_call);
  ASSERT_TRUE(child.wait_for("Ready?"));
  kill(child.pid, SIGHUP);
  EXPECT_EQ(child.exit_status(), 1);
  EXPECT_NE(dir.read("TALLY001.LOG").find("Carrier lost, exiting door"), std::string::npos);
}

TEST(Terminal, AProgramEndingWithoutKitExitStillLogsItsEnd) {
  TestTempDir dir;
  dir.write("door32.sys", "0\n-1\n38400\nTest BBS\n1\nJoe Caller\nJ\n10\n30\n1\n1\n");
  PtyChild child(dir.path, [] {
    door_control.kit_notice_off = true;
    std::snprintf(door_control.log_file_name, sizeof door_control.log_file_name, "TALLY001.LOG");
    kit_init();
    kit_log_open();
    std::exit(7);
  });
  EXPECT_EQ(child.exit_status(), 7);
  const std::string log = dir.read("TALLY001.LOG");
  EXPECT_EQ(log.substr(log.size() - 14), "Exiting door\r\n") << log;
  EXPECT_FALSE(child.raw());
}

TEST(Terminal, LocalModeShowsTheStatusLineAndTakesSysopKeys) {
  TestTempDir dir;
  setenv("LANG", "C.UTF-8", 1);
  PtyChild child(dir.path, [] {
    door_control.force_local = true;
    door_control.kit_notice_off = true;
    std::snprintf(door_control.caller_name, sizeof door_control.caller_name, "Sysop Sam");
    kit_init();
    kit_set_personality("Default");
    kit_printf("\315\315 menu");
    while (true) kit_get_key(true);
  });
  ASSERT_TRUE(child.wait_for("\xe2\x95\x90\xe2\x95\x90 menu")) << "CP437 as UTF-8 locally";
  EXPECT_NE(child.seen.find("\x1b[1;24r"), std::string::npos) << "rows 1-24 scroll";
  EXPECT_NE(child.seen.find("\x1b[25;1H"), std::string::npos);
  EXPECT_NE(child.seen.find("Sysop Sam"), std::string::npos);
  EXPECT_NE(child.seen.find("Alt:H D C J P"), std::string::npos);
  child.type("\x1bh");
  EXPECT_EQ(child.exit_status(), 2);
  EXPECT_TRUE(child.wait_for("\x1b[r")) << "the whole screen scrolls again";
}

}  // namespace
