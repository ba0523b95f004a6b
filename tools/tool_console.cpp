// ANSI rendering of the PC console calls, and CP437 to UTF-8.
#include "tools/tool_console.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/cp437.h"

namespace {

// PC colour numbers 0-7 in ANSI's order (ANSI puts red first, the PC blue).
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Enough to make a write per piece cheap, small enough to show progress.
constexpr std::size_t flush_size = 64 * 1024;

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed console is no reason to stop the work
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The date goes in front of a line's first character, so that a line end
// written last (as every tool does) leaves no date without a line.
std::string dated_lines(ToolConsole& console, std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (console.mid_line) out += '\n';
      console.mid_line = false;
      continue;
    }
    if (!console.mid_line) {
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      char stamp[32];
      std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
      out += stamp;
      console.mid_line = true;
    }
    out += c;
  }
  return out;
}

void emit(ToolConsole& console, std::string_view bytes) {
  std::string dated;
  if (console.dated) {
    dated = dated_lines(console, bytes);
    bytes = dated;
  }
  if (console.fd < 0) {
    console.captured.append(bytes);
    return;
  }
  console.pending.append(bytes);
  if (console.pending.size() >= flush_size) console_flush(console);
}

void emit_ansi(ToolConsole& console, std::string_view sequence) {
  if (console.terminal) emit(console, sequence);
}

}  // namespace

ToolConsole console_on_stdout() {
  ToolConsole console;
  console.fd = STDOUT_FILENO;
  console.terminal = isatty(STDOUT_FILENO) == 1;
  return console;
}

ToolConsole console_capture(bool terminal) {
  ToolConsole console;
  console.terminal = terminal;
  return console;
}

void console_flush(ToolConsole& console) {
  if (console.fd >= 0) write_all(console.fd, console.pending);
  console.pending.clear();
}

void console_write(ToolConsole& console, std::string_view cp437_text) {
  // Runs of ASCII are the same bytes in UTF-8 and go out whole; only the
  // rest is converted.
  while (!cp437_text.empty()) {
    std::size_t ascii = 0;
    while (ascii < cp437_text.size() && static_cast<unsigned char>(cp437_text[ascii]) < 0x80) {
      ++ascii;
    }
    emit(console, cp437_text.substr(0, ascii));
    cp437_text.remove_prefix(ascii);
    std::size_t other = 0;
    while (other < cp437_text.size() && static_cast<unsigned char>(cp437_text[other]) >= 0x80) {
      ++other;
    }
    if (other > 0) emit(console, cp437_to_utf8(cp437_text.substr(0, other)));
    cp437_text.remove_prefix(other);
  }
}

void console_printf(ToolConsole& console, const char* cp437_format, ...) {
  // Only the format is converted: CP437 bytes become UTF-8 while the
  // conversion specifiers, all ASCII, stay as they are.
  std::string format = cp437_to_utf8(cp437_format);
  va_list args;
  va_start(args, cp437_format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format.c_str(), args);
  va_end(args);
  if (length > 0) {
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format.c_str(), again);
    emit(console, std::string_view(text.data(), static_cast<std::size_t>(length)));
  }
  va_end(again);
}

void console_clear(ToolConsole& console) {
  emit_ansi(console, "\x1b[2J\x1b[H");
}

void console_colour(ToolConsole& console, int pc_colour) {
  int colour = pc_colour & 15;
  int code = (colour >= 8 ? 90 : 30) + ansi_of_pc[colour & 7];
  emit_ansi(console, "\x1b[0;" + std::to_string(code) + "m");
}

void console_window(ToolConsole& console, int top, int bottom) {
  if (!console.terminal) return;
  emit(console, "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r");
  emit(console, "\x1b[" + std::to_string(top) + ";1H");
  console.window_set = true;
}

void console_bell(ToolConsole& console) {
  emit_ansi(console, "\a");
  console_flush(console);
}

void console_hold_tone(ToolConsole& console, int seconds) {
  console_flush(console);  // what the pause is for must be on the screen
  if (console.terminal) std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

void console_restore(ToolConsole& console) {
  if (console.dated && console.mid_line) emit(console, "\n");
  emit_ansi(console, "\x1b[0m");
  if (console.window_set) {
    // Setting the scrolling area homes the cursor; keep it where it was.
    emit(console,
         "\x1b"
         "7\x1b[r\x1b"
         "8");
    console.window_set = false;
  }
  console_flush(console);
}
