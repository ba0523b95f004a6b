// The scripted console: the echo of a line is written into the model the way
// the terminal console's echo lands there, so screens read the same.
#include "platform/screen/fake_console.h"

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

bool FakeConsole::read_line(std::string& line, std::size_t max_chars) {
  present();
  waits.push_back({Wait::line});
  if (on_wait) on_wait(screen_);
  if (lines_.empty()) return false;
  // Characters past the limit are refused with a beep, as on the terminal.
  line = lines_.front().substr(0, max_chars);
  screen_.bells += static_cast<int>(lines_.front().size() - line.size());
  lines_.pop_front();
  screen_write(screen_, line);
  screen_write(screen_, "\r\n");
  return true;
}

void FakeConsole::pause(int milliseconds) {
  present();
  waits.push_back({Wait::pause, milliseconds});
  if (on_wait) on_wait(screen_);
}
