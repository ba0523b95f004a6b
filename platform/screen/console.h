// The PC text console as the editor sees it: a text screen model it writes
// to, a keyboard read one code at a time without echo, an echoed input line,
// and pauses.
//
// The console owns the model. Every wait (a key, a line, a pause) first brings
// the real screen up to date with the model, so callers never draw by hand.
// Two implementations: the terminal (terminal_console.h) and a scripted fake
// for tests (testing/fake_console.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/screen/pc_keys.h"
#include "platform/screen/text_screen.h"

/// How a line read ended.
enum class LineRead { entered, interrupted, ended };

class Console {
 public:
  virtual ~Console() = default;

  TextScreen& screen() { return screen_; }
  const TextScreen& screen() const { return screen_; }

  /// Brings the real screen up to date with the model now.
  virtual void present() = 0;

  /// Waits for the next keyboard code, as getch() does: 1-255 for a plain
  /// key; 0 for an extended key, whose scan code the next call returns.
  /// Returns -1 when no input will ever come (terminal gone, script ended);
  /// callers should then end the program.
  virtual int read_code() = 0;

  /// Reads one line, echoed at the cursor with the terminal's line editing,
  /// ended by Enter. At most `max_chars` characters are taken (further
  /// typing is refused with a bell while the line is open). The echo and the line end
  /// ("\r\n") land in the model as they do on the screen. The line is CP437,
  /// without its end. The interrupt key (Ctrl-C) ends the read with
  /// `interrupted`, leaving what was typed echoed and no line end; the
  /// caller decides how the program ends. `ended`: no input will ever come.
  virtual LineRead read_line(std::string& line, std::size_t max_chars) = 0;

  /// Waits `milliseconds`; keys typed meanwhile stay for later reads.
  virtual void pause(int milliseconds) = 0;

 protected:
  TextScreen screen_;
};

/// Reads one whole key (both codes of an extended key). Returns nothing when
/// the input has ended.
std::optional<PcKey> console_read_key(Console& console);
