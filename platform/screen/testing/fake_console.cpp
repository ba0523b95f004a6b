// The scripted console: the echo of a line is written into the model the way
// the terminal console's echo lands there, so screens read the same.
#include "platform/screen/testing/fake_console.h"

void FakeConsole::add_keys(std::string_view codes) {
  for (unsigned char c : codes) codes_.push_back(c);
}

void FakeConsole::add_key(PcKey key) {
  if (key.extended) codes_.push_back(0);
  codes_.push_back(key.code);
}

void FakeConsole::add_line(std::string line) {
  lines_.push_back(std::move(line));
}

void FakeConsole::add_line_interrupt() {
  lines_.push_back(std::nullopt);
}

void FakeConsole::present() {
  ++presents;
}

int FakeConsole::read_code() {
  present();
  waits.push_back({Wait::key});
  if (on_wait) on_wait(screen_);
  if (codes_.empty()) return -1;
  int code = codes_.front();
  codes_.pop_front();
  return code;
}

LineRead FakeConsole::read_line(std::string& line, std::size_t max_chars) {
  present();
  waits.push_back({Wait::line});
  if (on_wait) on_wait(screen_);
  line.clear();
  if (lines_.empty()) return LineRead::ended;
  std::optional<std::string> next = std::move(lines_.front());
  lines_.pop_front();
  if (!next) return LineRead::interrupted;
  // Characters past the limit are refused with a beep, as on the terminal.
  line = next->substr(0, max_chars);
  screen_.bells += static_cast<int>(next->size() - line.size());
  screen_write(screen_, line);
  screen_write(screen_, "\r\n");
  return LineRead::entered;
}

void FakeConsole::pause(int milliseconds) {
  present();
  waits.push_back({Wait::pause, milliseconds});
  if (on_wait) on_wait(screen_);
}
