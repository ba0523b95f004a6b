// The caller's line on POSIX descriptors: standard input/output (a terminal
// is put into raw mode) and a raw telnet socket. Carrier loss is end of
// input or EIO, EPIPE, ECONNRESET, ENOTCONN; SIGPIPE is ignored by the kit so
// that a write to a closed line fails with EPIPE instead of killing the door.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "kit/caller_line.h"
#include "kit/telnet_filter.h"

namespace {

// -1 carrier lost, 0 nothing, n bytes.
int read_fd(int fd, std::uint8_t* buffer, std::size_t size, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  int ready = poll(&p, 1, timeout_ms);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  if (p.revents & POLLNVAL) return -1;
  ssize_t n = ::read(fd, buffer, size);
  if (n > 0) return static_cast<int>(n);
  if (n == 0) return -1;
  return (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
}

bool write_fd(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 1000) < 0 && errno != EINTR) return false;
      continue;
    }
    return false;  // EPIPE, EIO, ECONNRESET and the rest: the caller is gone
  }
  return true;
}

void discard_fd(int fd) {
  std::uint8_t scrap[256];
  for (int rounds = 0; rounds < 64; ++rounds) {
    if (read_fd(fd, scrap, sizeof scrap, 0) <= 0) return;
  }
}

class StdioLine : public CallerLine {
 public:
  StdioLine() {
    have_saved_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0;
    enter_raw();
  }
  ~StdioLine() override { leave_raw(); }

  int read(std::uint8_t* buffer, std::size_t size, int timeout_ms) override {
    return read_fd(STDIN_FILENO, buffer, size, timeout_ms);
  }
  bool write(const char* data, std::size_t size) override {
    return write_fd(STDOUT_FILENO, data, size);
  }
  void discard_input() override { discard_fd(STDIN_FILENO); }
  void hang_up() override {
    if (isatty(STDOUT_FILENO)) {
      tcdrain(STDOUT_FILENO);
      // Speed 0 drops DTR on a serial line, which hangs up its modem. A
      // pseudo-terminal ignores it: there the BBS holds the caller's
      // connection, and the door can only end.
      termios modes{};
      if (tcgetattr(STDOUT_FILENO, &modes) == 0) {
        cfsetospeed(&modes, B0);
        tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
      }
    }
    leave_raw();
    // Closing our ends is all else a door on standard I/O can do; the BBS
    // sees the door end right after.
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
  }
  void resume() override { enter_raw(); }
  void restore() override { leave_raw(); }

 private:
  // Not virtual: the constructor and the destructor call them, where a
  // virtual call would not reach an override anyway.
  void enter_raw() {
    if (!have_saved_ || raw_) return;
    termios raw = saved_;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  void leave_raw() {
    if (raw_) {
      tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
      raw_ = false;
    }
  }

  termios saved_{};
  bool have_saved_ = false;
  bool raw_ = false;
};

class SocketLine : public CallerLine {
 public:
  SocketLine(int fd, bool negotiate, bool relay) : fd_(fd), relay_(relay) {
    filter_.negotiate = negotiate;
    if (negotiate) {
      const std::string offer = telnet_opening_offer();
      write_fd(fd_, offer.data(), offer.size());  // a line already gone shows at the first read
    }
  }
  int read(std::uint8_t* buffer, std::size_t size, int timeout_ms) override {
    if (data_.empty()) {
      std::uint8_t raw[512];
      int n = read_fd(fd_, raw, sizeof raw, timeout_ms);
      if (n <= 0) return n;
      telnet_filter_input(filter_, raw, static_cast<std::size_t>(n), data_);
      if (!filter_.replies.empty()) {
        write_fd(fd_, filter_.replies.data(), filter_.replies.size());
        filter_.replies.clear();
      }
    }
    // Negotiation alone yields no data: "nothing came" to the kit.
    std::size_t n = data_.size() < size ? data_.size() : size;
    data_.copy(reinterpret_cast<char*>(buffer), n);
    data_.erase(0, n);
    return static_cast<int>(n);
  }
  bool write(const char* data, std::size_t size) override {
    std::string escaped = telnet_escape_output(data, size);
    return write_fd(fd_, escaped.data(), escaped.size());
  }
  void discard_input() override {
    data_.clear();
    std::uint8_t scrap[256];
    for (int rounds = 0; rounds < 64 && read(scrap, sizeof scrap, 0) > 0; ++rounds) {
    }
    data_.clear();
  }
  void hang_up() override {
    // shutdown() ends the connection for the client even while the BBS still
    // holds its own copy of the descriptor. On a relay it would end the
    // BBS's link instead, for every later door of the call.
    if (!relay_) ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool relay_;
  TelnetFilter filter_;
  std::string data_;
};

}  // namespace

std::unique_ptr<CallerLine> open_stdio_line() {
  return std::make_unique<StdioLine>();
}

std::unique_ptr<CallerLine> open_socket_line(int fd, bool negotiate, bool relay) {
  return std::make_unique<SocketLine>(fd, negotiate, relay);
}

bool is_socket_descriptor(int fd) {
  struct stat st;
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}
