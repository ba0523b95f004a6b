// Starting a program the sysop named, with its arguments passed exactly as
// given: no shell ever reads them, so text typed by a caller (quotes, $, ;)
// arrives as the same bytes and does nothing else.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct SpawnedProgram {
  pid_t pid = -1;
};

/// Starts `argv[0]` (looked up in PATH when it holds no "/") with `argv`.
/// Its standard input and output are /dev/null (they may be the caller's
/// line), its standard error too when `quiet_stderr`; `close_fd` (>= 0) is
/// closed in it. False, with errno set, when it cannot be started.
bool spawn_program(const std::vector<std::string>& argv, bool quiet_stderr, int close_fd,
                   SpawnedProgram& program);

/// Nothing while the program runs; its exit status when it has ended
/// (128 + the signal's number when a signal ended it).
std::optional<int> program_status(SpawnedProgram& program);

/// Ends a program still running (SIGTERM, then SIGKILL after a second) and
/// collects it.
void stop_program(SpawnedProgram& program);
