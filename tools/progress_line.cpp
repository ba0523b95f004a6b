/*
 * Draws a count that is rewritten in place; the console's address is kept, so it must outlive the
 * line's use, and off a terminal the later calls do nothing.
 */
#include "tools/progress_line.h"

#include "platform/cp437_glyphs.h"

namespace {

constexpr std::chrono::milliseconds Interval{100};

void show(ProgressLine& line, std::int64_t done) {
  // Multiplying first keeps the fraction: 3 of 8 gives 300 / 8 = 37. A zero total shows 100 and is
  // never divided by.
  const int percent = line.total > 0 ? static_cast<int>(done * 100 / line.total) : 100;
  // Back to the line's start, the text, and the rest of the old text erased.
  console_printf(*line.console, "\r " CP437_SQUARE " %lld of %lld %s, %d%%\x1b[K",
                 static_cast<long long>(done), static_cast<long long>(line.total),
                 line.what.c_str(), percent);
  // Unflushed, so short a text would wait in the console's buffer.
  console_flush(*line.console);
  line.shown = line.now();
}

}  // namespace

void progress_start(ProgressLine& line, ToolConsole& console, const char* what,
                    std::int64_t total) {
  line.console = &console;
  line.what = what;
  line.total = total;
  line.started = console.terminal;
  if (!line.started) return;
  console_write(console, "\n\r");
  show(line, 0);
}

void progress_update(ProgressLine& line, std::int64_t done) {
  if (!line.started || line.now() - line.shown < Interval) return;
  show(line, done);
}

void progress_end(ProgressLine& line) {
  if (!line.started) return;
  show(line, line.total);
  line.started = false;
}
