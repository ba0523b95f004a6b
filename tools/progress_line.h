// One line of progress for a person watching a long pass: on a terminal it
// is written once and then rewritten in place, at most ten times a second,
// with the count done, the whole and the percent; anywhere else (a pipe, a
// log, a script) nothing is written, and the summary lines before and after
// the pass say all there is.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "tools/tool_console.h"

struct ProgressLine {
  using Clock = std::chrono::steady_clock;
  ToolConsole* console = nullptr;
  std::string what;  // "User Record(s)"
  std::int64_t total = 0;
  Clock::time_point shown{};
  bool started = false;
  Clock::time_point (*now)() = Clock::now;  // tests set their own clock
};

/// Starts the line for `total` items named `what` (CP437).
void progress_start(ProgressLine& line, ToolConsole& console, const char* what, std::int64_t total);

/// `done` of the total are done: the line is rewritten if a tenth of a
/// second has passed since it was last.
void progress_update(ProgressLine& line, std::int64_t done);

/// All are done: the line shows the whole count.
void progress_end(ProgressLine& line);
