// A console for tests: keys and lines come from a script, pauses take no
// time, and the model is there to inspect. A test can look at the screen at
// every wait through `on_wait`.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/console.h"

class FakeConsole : public Console {
 public:
  /// Queues plain keys, one per byte of `codes` (CP437).
  void add_keys(std::string_view codes);
  /// Queues one key, plain or extended (0 then the scan code).
  void add_key(PcKey key);
  /// Queues one answer for read_line. Lines and keys are separate queues.
  void add_line(std::string line);
  /// Queues a line read broken off with the interrupt key.
  void add_line_interrupt();

  /// What happened at each wait, in order.
  enum class Wait { key, line, pause };
  struct WaitRecord {
    Wait kind;
    int milliseconds = 0;  // for pauses
  };
  std::vector<WaitRecord> waits;

  /// Called with the model at every wait, before the script is consulted.
  std::function<void(const TextScreen&)> on_wait;

  /// Times present() was called (every wait presents too).
  int presents = 0;

  void present() override;
  int read_code() override;
  LineRead read_line(std::string& line, std::size_t max_chars) override;
  void pause(int milliseconds) override;

  /// Codes not read yet.
  std::size_t keys_left() const { return codes_.size(); }
  std::size_t lines_left() const { return lines_.size(); }

 private:
  std::deque<int> codes_;
  std::deque<std::optional<std::string>> lines_;  // nothing: an interrupt
};
