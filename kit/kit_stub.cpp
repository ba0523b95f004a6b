// Placeholder bodies so that code written against kit.h links while the kit
// is being built; replaced operation by operation.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "kit/kit.h"

// Gives the door's calls minimal bodies that need no caller: text goes to the selected memory
// line, or nowhere without one, and input calls answer at once with fixed values. Ending a call
// does work: kit_exit runs the door's hook, then the handler, which kit_run_call replaces with one
// that throws back to it.
DoorControl door_control;

namespace {
KitExitHandler exit_handler = nullptr;
MemoryLine* memory_line = nullptr;
// Carries the errorlevel from kit_exit up to kit_run_call, unwinding the door's frames on the way.
struct StubExit {
  int errorlevel;
};
}  // namespace

const char* drop_file_kind_name(DropFileKind) {
  return "?";
}
void kit_init() {}
int kit_set_personality(const char*) {
  return 1;
}
void kit_console_write(const char* text) {
  std::fputs(text, stderr);
}
bool kit_console_read_line(char*, std::size_t) {
  return false;
}
int kit_log_open() {
  return 1;
}
int kit_log_write(const char*) {
  return 1;
}
void kit_printf(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  kit_display_string(text);
}
void kit_display_string(const char* text) {
  if (memory_line) memory_line->sent += text;
}
void kit_set_colour(std::uint8_t) {}
void kit_clear_screen() {}
void kit_repeat_char(char ch, std::uint8_t count) {
  if (memory_line) memory_line->sent.append(count, ch);
}
int kit_send_screen_file(const char*) {
  return 0;
}
char kit_get_key(bool) {
  return 0;
}
char kit_get_answer(const char* keys) {
  // Takes the first key listed without waiting, so "YN" gives 'Y'.
  return keys[0];
}
void kit_clear_keyboard() {}
void kit_input_string(char* buffer, int, std::uint8_t, std::uint8_t) {
  buffer[0] = 0;
}
void kit_page_sysop() {}
void kit_idle() {}
void kit_exit(std::int16_t errorlevel, bool) {
  if (door_control.before_exit_hook) door_control.before_exit_hook();
  // A handler leaves by throwing or jumping; std::exit is reached when none is set or it returned,
  // so kit_exit never returns.
  if (exit_handler) exit_handler(errorlevel);
  std::exit(errorlevel);
}
std::time_t kit_time_now() {
  return std::time(nullptr);
}
void kit_use_memory_line(MemoryLine* line) {
  memory_line = line;
}
void kit_set_exit_handler(KitExitHandler handler) {
  exit_handler = handler;
}
int kit_run_call(const std::function<void()>& call) {
  // Put back afterwards, so a nested run leaves the outer run's handler in force.
  KitExitHandler saved = exit_handler;
  exit_handler = [](int level) { throw StubExit{level}; };
  int result = -1;
  try {
    call();
  } catch (const StubExit& e) {
    result = e.errorlevel;
  }
  exit_handler = saved;
  return result;
}
void kit_reset() {
  door_control = DoorControl{};
}
