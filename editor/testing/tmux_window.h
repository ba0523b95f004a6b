// A private tmux server for end-to-end tests: one 80 x 25 window running a
// program, driven by key presses and read back through tmux's own screen.
//
// Every server gets a socket name of its own (process, test, a counter), so
// no two servers ever meet: `kill-server` returns before the old server has
// let go of its socket, and a new server started on the same name at that
// moment dies with "server exited unexpectedly". The start is checked (the
// session must answer) and tried again on a fresh name, and a failure says
// what tmux printed. Once the server is lost, every further wait fails at
// once instead of each running to its limit.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace editor_test {

struct CommandResult {
  int status = -1;  // the exit status, or -1 when the command did not end normally
  std::string output;
};

/// Runs `command` through the shell and returns its standard output.
inline CommandResult run_command(const std::string& command) {
  CommandResult result;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) result.output += buffer;
    int status = pclose(p);
    if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  }
  return result;
}

class TmuxTerminal {
 public:
  TmuxTerminal() {
    // A client inside another tmux must not be steered towards that server.
    unsetenv("TMUX");
    static int servers = 0;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Socket paths are limited to about 100 bytes, so the test name is cut.
    std::string test_name = test ? std::string(test->name()).substr(0, 40) : "none";
    base_name_ = "tallyedit-e2e-" + std::to_string(getpid()) + "-" + test_name + "-" +
                 std::to_string(++servers);
  }
  ~TmuxTerminal() { stop(); }
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  static bool available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

  /// Starts `command` in `directory` in a detached 80 x 25 window and waits
  /// until the server answers for it. When the command ends, its exit status
  /// is shown as "EXIT=n" and the window stays for a while to be read.
  bool start(const std::string& directory, const std::string& command) {
    const std::string shell =
        "cd " + directory + " && TERM=xterm-256color " + command + "; echo EXIT=$?; sleep 60";
    std::string reasons;
    for (int attempt = 1; attempt <= 3; ++attempt) {
      name_ = base_name_ + "-" + std::to_string(attempt);
      CommandResult made =
          run_command(tmux() + "new-session -d -x 80 -y 25 -s e2e '" + shell + "' 2>&1");
      CommandResult info = run_command(tmux() + "display-message -p -t e2e '#{pid}' 2>&1");
      if (made.status == 0 && info.status == 0 && std::atoi(info.output.c_str()) > 0) {
        server_pid_ = std::atoi(info.output.c_str());
        return true;
      }
      reasons += "\n  try " + std::to_string(attempt) + " (" + name_ + "): new-session said \"" +
                 trimmed(made.output) + "\", the server said \"" + trimmed(info.output) + "\"";
      stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
    }
    lost_ = true;
    ADD_FAILURE() << "the private tmux server would not start:" << reasons;
    return false;
  }

  /// Sends tmux key names (Enter, F10, PageDown, C-c).
  void keys(const std::string& names) { send("send-keys -t e2e " + names); }
  /// Sends literal text (no single quotes in it).
  void text(const std::string& literal) { send("send-keys -t e2e -l '" + literal + "'"); }

  std::string capture() { return capture_with(""); }
  /// The screen with its colours as SGR sequences.
  std::string capture_colours() { return capture_with("-e "); }

  /// Waits until the screen shows `text` and returns the screen. The limit
  /// is only there against a hang; a lost server fails at once. A frame
  /// reaches tmux in pieces, drawn top to bottom: what stands above the
  /// text is complete, what stands below may not be there yet.
  std::string wait_for(const std::string& text) { return wait_for_all({text}); }
  /// Waits until the screen shows every one of `texts`.
  std::string wait_for_all(const std::vector<std::string>& texts) { return wait_in("", texts); }
  /// The same on the screen with its colours.
  std::string wait_for_colours(const std::string& text) { return wait_in("-e ", {text}); }

  /// Waits for the "EXIT=n" line and returns n (-1 if it never came).
  int wait_for_exit(std::string& screen) {
    auto code_at = [](const std::string& s) {
      std::size_t at = s.find("EXIT=");
      return at != std::string::npos && at + 5 < s.size() &&
                     std::isdigit(static_cast<unsigned char>(s[at + 5]))
                 ? std::atoi(s.c_str() + at + 5)
                 : -1;
    };
    screen = wait_until("", "\"EXIT=n\"", [&](const std::string& s) { return code_at(s) >= 0; });
    return code_at(screen);
  }

 private:
  std::string tmux() const { return "tmux -L " + name_ + " -f /dev/null "; }

  static std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }

  void send(const std::string& command) {
    if (lost_) return;
    if (run_command(tmux() + command + " 2>&1").status != 0) lose("send-keys");
  }

  std::string capture_with(const std::string& flags) {
    if (lost_) return {};
    CommandResult r = run_command(tmux() + "capture-pane " + flags + "-p -t e2e 2>/dev/null");
    if (r.status != 0) {
      lose("capture-pane");
      return {};
    }
    return r.output;
  }

  std::string wait_in(const std::string& flags, const std::vector<std::string>& texts) {
    std::string wanted;
    for (const std::string& text : texts) wanted += (wanted.empty() ? "\"" : ", \"") + text + "\"";
    return wait_until(flags, wanted, [&](const std::string& screen) {
      return std::all_of(texts.begin(), texts.end(), [&](const std::string& text) {
        return screen.find(text) != std::string::npos;
      });
    });
  }

  std::string wait_until(const std::string& flags, const std::string& wanted,
                         const std::function<bool(const std::string&)>& done) {
    std::string screen;
    if (lost_) {
      ADD_FAILURE() << "never showed " << wanted << ": the tmux server was lost before";
      return screen;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      screen = capture_with(flags);
      if (lost_) break;
      if (done(screen)) return screen;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "never showed " << wanted << "; the screen was:\n" << screen;
    return screen;
  }

  void lose(const char* what) {
    lost_ = true;
    ADD_FAILURE() << "the tmux server " << name_ << " is gone (" << what << " failed)";
  }

  // Ends the server, waits until it has gone (a later server never meets
  // it) and removes its socket, which tmux leaves behind.
  void stop() {
    if (name_.empty()) return;
    CommandResult path = run_command(tmux() + "display-message -p '#{socket_path}' 2>/dev/null");
    if (server_pid_ <= 0) {
      CommandResult info = run_command(tmux() + "display-message -p '#{pid}' 2>/dev/null");
      server_pid_ = std::atoi(info.output.c_str());
    }
    run_command(tmux() + "kill-server >/dev/null 2>&1");
    for (int i = 0; i < 200 && server_pid_ > 0 && alive(server_pid_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::string socket = trimmed(path.output);
    if (!socket.empty()) unlink(socket.c_str());
    server_pid_ = 0;
  }

  // A zombie counts as gone: the server is nobody's child here.
  static bool alive(int pid) {
    if (kill(pid, 0) != 0) return false;
    // The state follows the command name, which may hold blanks and ")".
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t end = stat.rfind(')');
    return end == std::string::npos || stat.compare(end + 1, 2, " Z") != 0;
  }

  std::string base_name_;
  std::string name_;
  int server_pid_ = 0;
  bool lost_ = false;
};

}  // namespace editor_test
