// One built program on a pseudo-terminal, driven as a caller drives it: the
// benchmarks type keys and wait for the bytes that end a screen, reading as
// fast as the terminal delivers. The program is a black box; only its
// output, its process times and its exit are looked at.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class PtySession {
 public:
  PtySession() = default;
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession();

  /// Starts `argv` on an 80 x 25 terminal in `dir` with `env` added to the
  /// environment (and TERM=ansi). Standard error goes to /dev/null.
  bool start(const std::vector<std::string>& argv, const std::string& dir,
             const std::vector<std::string>& env);

  /// Writes `keys` to the terminal, as typed.
  bool send(const std::string& keys);

  /// Reads what is there without waiting (or waiting up to `wait_ms`).
  /// Returns false once the terminal has closed.
  bool read_some(int wait_ms);

  /// Reads until `text` appears at or after `from`, for at most 20 s.
  /// Returns the position after it, or npos.
  std::size_t wait_for(const std::string& text, std::size_t from);

  /// The position after `text` at or after `from` in what was read so far.
  std::size_t find(const std::string& text, std::size_t from) const;

  /// The CPU time the program has used so far, user and system, in ns
  /// (the scheduler's own account; -1 when it cannot be read).
  std::int64_t cpu_ns() const;

  /// Ends the program (SIGKILL) and reaps it.
  void stop();

  int master() const { return master_; }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

/// The time of the monotonic clock, in ns.
std::int64_t monotonic_ns();
