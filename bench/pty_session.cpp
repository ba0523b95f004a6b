/*
 * Runs a program on a pseudo-terminal of 80 by 25 and plays its user. The parent keeps the master
 * side: keys are written to it, and what the program prints is appended to output_, which is never
 * trimmed. Searches return the position just after the match, so one result can serve as the start
 * of the next search.
 */
#include "bench/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

std::int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

PtySession::~PtySession() {
  stop();
}

bool PtySession::start(const std::vector<std::string>& argv, const std::string& dir,
                       const std::vector<std::string>& env) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) return false;
  // The child leaves with _exit, so that the parent's exit handlers and copied stdio buffers are
  // not run a second time here.
  if (pid_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    // putenv keeps the pointer itself; the strings in env last until execv replaces the process.
    // TERM is set afterwards and so wins over an entry in env.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    setenv("TERM", "ansi", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // Without this, the loop in read_some would block once the output is drained instead of ending
  // at EAGAIN.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool PtySession::send(const std::string& keys) {
  std::size_t done = 0;
  while (done < keys.size()) {
    const ssize_t put = write(master_, keys.data() + done, keys.size() - done);
    if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// A timeout still returns true; false means that the terminal can no longer be read, though bytes
// read before that are kept.
bool PtySession::read_some(int wait_ms) {
  if (wait_ms > 0) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, wait_ms) < 0 && errno != EINTR) return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      output_.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return true;
    return false;  // EIO: the program has closed the terminal
  }
}

std::size_t PtySession::find(const std::string& text, std::size_t from) const {
  const std::size_t at = output_.find(text, from);
  return at == std::string::npos ? at : at + text.size();
}

std::size_t PtySession::wait_for(const std::string& text, std::size_t from) {
  const std::int64_t deadline = monotonic_ns() + 20 * 1000000000LL;
  for (;;) {
    const std::size_t at = find(text, from);
    if (at != std::string::npos) return at;
    // Searches once more, because the last read may have added the text before it failed.
    if (monotonic_ns() > deadline || !read_some(100)) return find(text, from);
  }
}

std::int64_t PtySession::cpu_ns() const {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid_));
  std::FILE* file = std::fopen(path, "r");
  if (!file) return -1;
  long long ns = -1;
  if (std::fscanf(file, "%lld", &ns) != 1) ns = -1;
  std::fclose(file);
  return ns;
}

void PtySession::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Forgetting the process and the descriptor lets the destructor call this again after an
    // explicit stop.
    pid_ = -1;
  }
  if (master_ >= 0) {
    close(master_);
    master_ = -1;
  }
}
