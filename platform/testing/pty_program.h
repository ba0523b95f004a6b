// The one pseudo-terminal driver of the tests: a built program (or a call
// of the test's own, in a child process) on a pseudo-terminal, as a BBS
// runs a door, with its screen read through a real terminal emulator
// (python3-pyte), so that a misaligned box or a stray escape sequence shows
// as it would to a caller.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

/// The built program `name` in the build's program directory.
inline std::string built_program(const std::string& name) {
  const char* dir = std::getenv("TALLY_BIN_DIR");
  return std::string(dir ? dir : "bin") + "/" + name;
}

/// One cell row of the emulated screen: the characters (as CP437 bytes) and
/// the PC colour of each cell ("0"-"9", "A"-"F": foreground, bright included).
struct ScreenRow {
  std::string text;
  std::string colours;
};

class PtyProgram {
 public:
  /// Starts `program` with `args` on an 80 x 25 pseudo-terminal in `dir`,
  /// with `env` added to the environment ("NAME=value"; a bare "NAME" takes
  /// NAME out of it). The program's standard error goes to `stderr_file`
  /// (none: to the terminal, with its output).
  bool start(const std::string& program, const std::vector<std::string>& args,
             const std::string& dir, const std::vector<std::string>& env,
             const std::string& stderr_file = {}) {
    return start_call(dir, [&] {
      if (!stderr_file.empty()) {
        const int err = ::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) ::dup2(err, 2);
      }
      for (const std::string& e : env) {
        if (e.find('=') == std::string::npos) {
          ::unsetenv(e.c_str());
        } else {
          ::putenv(const_cast<char*>(e.c_str()));
        }
      }
      ::setenv("TERM", "ansi", 1);
      std::vector<char*> argv = {const_cast<char*>(program.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    });
  }

  /// Runs `call` in a child process in `dir` whose standard I/O is the
  /// pseudo-terminal; a call that returns ends the child with 98.
  bool start_call(const std::string& dir, const std::function<void()>& call) {
    struct winsize size = {25, 80, 0, 0};
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      call();
      ::_exit(98);
    }
    return true;
  }

  ~PtyProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  /// Reads output until `text` (CP437 bytes) has appeared after `from`, or
  /// until 20 seconds pass. Returns the position after the match, or npos.
  std::size_t wait_for(const std::string& text, std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const std::size_t at = output_.find(text, from);
      if (at != std::string::npos) return at + text.size();
      if (std::chrono::steady_clock::now() > deadline || !read_some(100)) {
        if (output_.find(text, from) == std::string::npos) return std::string::npos;
      }
    }
  }

  /// Whether `text` appears within 20 seconds.
  bool shows(const std::string& text) { return wait_for(text) != std::string::npos; }

  /// Reads whatever output arrives within `milliseconds`; false at the end.
  bool read_some(int milliseconds) {
    struct pollfd p = {master_, POLLIN, 0};
    if (::poll(&p, 1, milliseconds) <= 0) return true;
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  void send(const std::string& keys) {
    for (char c : keys) {
      if (::write(master_, &c, 1) != 1) return;
      ::usleep(2000);
    }
  }

  /// Waits (up to 20 seconds) for the program to end, reading what it still
  /// sends; returns its exit code, or -1.
  int wait_exit() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      // At the end of the output the read fails at once: pause instead.
      if (!read_some(50)) ::usleep(10 * 1000);
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
    }
    return -1;
  }

  /// Reads everything the program writes until it has ended and closed the
  /// terminal (or 20 seconds pass: then it is killed); returns its exit code,
  /// or -1.
  int read_to_end() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (read_some(100)) {
      if (std::chrono::steady_clock::now() > deadline) ::kill(pid_, SIGKILL);
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  /// Whether the terminal is in raw mode (no line editing, no echo).
  bool raw() const {
    termios t{};
    ::tcgetattr(master_, &t);
    return (t.c_lflag & (ICANON | ECHO)) == 0;
  }

  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }

  /// The screen as the terminal emulator shows it after all output so far.
  /// `utf8`: the output is UTF-8 rather than CP437.
  std::vector<ScreenRow> screen(const std::string& scratch_dir, bool utf8 = false) const {
    const std::string transcript = scratch_dir + "/pty-transcript";
    std::ofstream(transcript, std::ios::binary | std::ios::trunc)
        .write(output_.data(), static_cast<std::streamsize>(output_.size()));
    const std::string rendered = scratch_dir + "/pty-screen";
    const std::string command =
        "/usr/bin/python3 - " + transcript + " " + (utf8 ? "utf-8" : "cp437") + " > " + rendered;
    FILE* python = ::popen(command.c_str(), "w");
    if (!python) return {};
    std::fputs(RenderScript, python);
    ::pclose(python);
    std::vector<ScreenRow> rows;
    std::ifstream in(rendered, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      at = end == std::string::npos ? text.size() : end + 1;
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      rows.push_back({unhex(line.substr(0, tab)), line.substr(tab + 1)});
    }
    return rows;
  }

 private:
  // Renders the transcript on an 80 x 25 pyte screen; prints, per row, the
  // characters as hex CP437 codes, a tab and one colour digit per cell.
  static constexpr const char* RenderScript = R"PY(
import sys, pyte
data = open(sys.argv[1], 'rb').read().decode(sys.argv[2], errors='replace')
screen = pyte.Screen(80, 25)
pyte.Stream(screen).feed(data)
names = {'black': 0, 'blue': 1, 'green': 2, 'cyan': 3, 'red': 4, 'magenta': 5,
         'brown': 6, 'yellow': 6, 'white': 7, 'default': 7}
for y in range(25):
    text, colours = [], []
    for x in range(80):
        ch = screen.buffer[y][x]
        try:
            code = ch.data.encode('cp437')[0] if ch.data else 32
        except UnicodeEncodeError:
            code = 0x3f
        text.append('%02x' % code)
        fg = ch.fg[6:] if ch.fg.startswith('bright') else ch.fg
        colour = names.get(fg, 7) + (8 if ch.bold or ch.fg.startswith('bright') else 0)
        colours.append('%X' % colour)
    print(''.join(text) + '\t' + ''.join(colours))
)PY";

  static std::string unhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};
