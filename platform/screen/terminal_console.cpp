// The console on the process's terminal through ncursesw. This is the one
// file that changes terminal modes; terminal_restore.cpp puts them back.
//
// Drawing compares the model with the last frame drawn and hands ncurses only
// the cells that changed; ncurses then sends the least it can.
#include "platform/screen/terminal_console.h"

#include <curses.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen/curses_keys.h"
#include "platform/screen/key_sequences.h"
#include "platform/screen/terminal_colours.h"
#include "platform/screen/terminal_restore.h"

namespace {

bool console_open = false;
SCREEN* curses_screen = nullptr;
std::string cursor_shape_end;  // terminfo Se, sent once the program ends

std::string capability(const char* name) {
  const char* s = tigetstr(name);
  // (char*)-1 is how curses says "not a string capability".
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

void end_curses() {
  if (curses_screen == nullptr) return;
  curs_set(1);
  if (!cursor_shape_end.empty()) putp(cursor_shape_end.c_str());
  endwin();
  delscreen(curses_screen);
  curses_screen = nullptr;
  console_open = false;
}

// ncursesw speaks the locale's character set; CP437's glyphs need UTF-8.
bool use_utf8_locale() {
  std::setlocale(LC_CTYPE, "");
  auto is_utf8 = [] {
    const char* cs = std::setlocale(LC_CTYPE, nullptr);
    std::string_view name = cs ? cs : "";
    return name.find("UTF-8") != name.npos || name.find("utf8") != name.npos ||
           name.find("UTF8") != name.npos || name.find("utf-8") != name.npos;
  };
  if (is_utf8()) return true;
  return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
}

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(const TerminalOptions& options) : options_(options) {}
  ~TerminalConsole() override { terminal_restore_now(); }

  bool start(std::string& error);
  void present() override;
  int read_code() override;
  LineRead read_line(std::string& line, std::size_t max_chars) override;
  void pause(int milliseconds) override;

 private:
  short pair_for(std::uint8_t attr);
  void draw_cell(int x, int y, ScreenCell cell);
  std::optional<PcKey> next_key();
  std::optional<PcKey> finish_escape();
  int read_char(wint_t& ch);
  void push_back_char(int result, wint_t ch) { pushed_chars_.emplace_back(result, ch); }
  // What one key does to the line read_line edits: nothing, or ends it.
  std::optional<LineRead> line_key(int result, wint_t ch, std::string& line, std::size_t max_chars);
  void erase_last(std::string& line);
  void add_to_line(wint_t ch, std::string& line, std::size_t max_chars);

  TerminalOptions options_;
  termios modes_{};  // the terminal's modes before we started
  CursesKeyMap key_map_;
  std::map<std::pair<int, int>, short> pairs_;
  TextScreen drawn_;
  bool drawn_valid_ = false;
  int drawn_bells_ = 0;
  std::deque<int> pending_codes_;                    // the scan code of an extended key
  std::deque<std::pair<int, wint_t>> pushed_chars_;  // read ahead, given back
  std::string cursor_shape_start_;
  std::optional<CursorShape> shown_shape_;  // none before the first frame
};

bool TerminalConsole::start(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  if (!use_utf8_locale()) {
    error = "no UTF-8 locale to show the PC's characters";
    return false;
  }
  tcgetattr(STDIN_FILENO, &modes_);
  curses_screen = newterm(nullptr, stdout, stdin);
  if (curses_screen == nullptr) {
    error = "unknown terminal type";
    return false;
  }
  set_term(curses_screen);
  console_open = true;
  raw();  // Ctrl-C, Ctrl-S and Ctrl-Z come as keys, as on the PC
  noecho();
  nonl();  // Enter is 13
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  set_escdelay(options_.escape_wait_ms);
  if (has_colors()) start_color();
  key_map_ = curses_key_map();
  if (options_.underline_cursor) {
    cursor_shape_start_ = capability("Ss");
    cursor_shape_end = cursor_shape_start_.empty() ? "" : capability("Se");
  }
  std::string undo = capability("sgr0") + cursor_shape_end + capability("cnorm") +
                     capability("rmkx") + capability("rmcup");
  terminal_restore_arm(STDIN_FILENO, modes_, undo, end_curses);
  return true;
}

short TerminalConsole::pair_for(std::uint8_t attr) {
  TerminalColours c = terminal_colours_for(attr, COLORS, options_.bright_backgrounds);
  auto key = std::pair{c.fg, c.bg};
  auto it = pairs_.find(key);
  if (it != pairs_.end()) return it->second;
  short pair = static_cast<short>(pairs_.size() + 1);
  if (pair >= COLOR_PAIRS) return 0;
  init_pair(pair, static_cast<short>(c.fg), static_cast<short>(c.bg));
  pairs_.emplace(key, pair);
  return pair;
}

void TerminalConsole::draw_cell(int x, int y, ScreenCell cell) {
  wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), 0};
  if (text[0] == 0 || wcwidth(text[0]) != 1) text[0] = cell.ch == 0 ? L' ' : L'?';
  attr_t attrs = A_NORMAL;
  short pair = 0;
  if (has_colors()) {
    TerminalColours c = terminal_colours_for(cell.attr, COLORS, options_.bright_backgrounds);
    pair = pair_for(cell.attr);
    if (c.bold) attrs |= A_BOLD;
    if (c.blink) attrs |= A_BLINK;
  } else {
    // Monochrome: bright text bold, any background reversed.
    if (cell.attr & 0x08) attrs |= A_BOLD;
    if (cell.attr & 0x70) attrs |= A_REVERSE;
    if (cell.attr & 0x80) attrs |= A_BLINK;
  }
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvadd_wch(y - 1, x - 1, &cc);
}

void TerminalConsole::present() {
  const TextScreen& s = screen_;
  for (int y = 1; y <= screen_rows; ++y) {
    for (int x = 1; x <= screen_columns; ++x) {
      ScreenCell cell = screen_cell(s, x, y);
      if (drawn_valid_ && screen_cell(drawn_, x, y) == cell) continue;
      draw_cell(x, y, cell);
    }
  }
  if (s.bells > drawn_bells_) beep();
  drawn_bells_ = s.bells;
  drawn_ = s;
  drawn_valid_ = true;
  if (shown_shape_ != s.cursor) {
    curs_set(s.cursor == CursorShape::hidden ? 0 : s.cursor == CursorShape::underline ? 1 : 2);
    if (s.cursor == CursorShape::underline && !cursor_shape_start_.empty()) {
      putp(tiparm(cursor_shape_start_.c_str(), 3));  // blinking underline
    }
    shown_shape_ = s.cursor;
  }
  move(s.cursor_y - 1, s.cursor_x - 1);
  refresh();
}

// After a lone ESC from ncurses. ncurses has already waited the escape time
// for each byte of a sequence it knows; the bytes of one it did not know wait
// in its queue right behind the ESC, so nothing more is waited for here.
std::optional<PcKey> TerminalConsole::finish_escape() {
  std::string bytes = "\033";
  timeout(0);
  std::optional<PcKey> result = plain_key(key_esc);
  for (;;) {
    PcKey key;
    std::size_t length = 0;
    KeyMatch m = match_key_sequence(bytes, key, length);
    if (m == KeyMatch::key) {
      result = key;
      break;
    }
    if (m == KeyMatch::unknown) {
      result = std::nullopt;  // a key the PC has no code for: dropped
      break;
    }
    if (m == KeyMatch::not_a_sequence) {
      // ESC, then an ordinary key: both are keys of their own.
      push_back_char(OK, static_cast<unsigned char>(bytes.back()));
      break;
    }
    wint_t ch;
    int r = read_char(ch);
    if (r == ERR) break;  // the ESC stood alone
    if (r == KEY_CODE_YES || ch > 0x7F) {
      push_back_char(r, ch);  // a whole key of its own
      break;
    }
    bytes.push_back(static_cast<char>(ch));
  }
  timeout(-1);
  return result;
}

// One character from the terminal, as get_wch gives it (OK with a character,
// KEY_CODE_YES with a key code, or ERR). The UTF-8 is decoded here because
// ncurses' own decoding stalls on a byte that is not UTF-8, as a Latin-1 or
// CP437 terminal sends for its accented letters: such a byte stands for the
// CP437 character of its code, and the byte after it is read anew.
int TerminalConsole::read_char(wint_t& ch) {
  if (!pushed_chars_.empty()) {
    auto [result, pushed] = pushed_chars_.front();
    pushed_chars_.pop_front();
    ch = pushed;
    return result;
  }
  int c = wgetch(stdscr);
  if (c == ERR) return ERR;
  ch = static_cast<wint_t>(c);
  if (c >= KEY_MIN) return KEY_CODE_YES;
  if (c < 0x80) return OK;
  const int tail = c >= 0xC2 && c <= 0xDF   ? 1
                   : c >= 0xE0 && c <= 0xEF ? 2
                   : c >= 0xF0 && c <= 0xF4 ? 3
                                            : 0;
  char32_t value = static_cast<char32_t>(c & (tail == 1 ? 0x1F : tail == 2 ? 0x0F : 0x07));
  for (int i = 0; i < tail; ++i) {
    int next = wgetch(stdscr);
    if (next == ERR || next >= KEY_MIN || (next & 0xC0) != 0x80) {
      if (next != ERR)
        push_back_char(next >= KEY_MIN ? KEY_CODE_YES : OK, static_cast<wint_t>(next));
      ch = static_cast<wint_t>(cp437_to_unicode(static_cast<std::uint8_t>(c)));
      return OK;
    }
    value = (value << 6) | static_cast<char32_t>(next & 0x3F);
  }
  if (tail == 0) value = cp437_to_unicode(static_cast<std::uint8_t>(c));
  ch = static_cast<wint_t>(value);
  return OK;
}

// Waits for the next key the PC would have; nothing when input has ended.
std::optional<PcKey> TerminalConsole::next_key() {
  for (;;) {
    wint_t ch;
    errno = 0;
    int r = read_char(ch);
    if (r == ERR && errno == EINTR) continue;
    if (r == ERR) return std::nullopt;
    if (r == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        clearok(curscr, TRUE);
        drawn_valid_ = false;
        present();
        continue;
      }
      if (auto key = curses_pc_key(key_map_, static_cast<int>(ch))) return key;
      continue;  // a key the PC has no code for
    }
    if (ch == 0x1B) {
      if (auto key = finish_escape()) return key;
      continue;
    }
    if (ch == 0x7F) return plain_key(key_backspace);  // most terminals' Backspace
    if (ch == 0) continue;  // Ctrl-Space; a 0 would read as an extended key
    int code = unicode_to_cp437(static_cast<char32_t>(ch));
    if (code > 0) return plain_key(static_cast<std::uint8_t>(code));
  }
}

int TerminalConsole::read_code() {
  if (!pending_codes_.empty()) {
    int code = pending_codes_.front();
    pending_codes_.pop_front();
    return code;
  }
  present();
  std::optional<PcKey> key = next_key();
  if (!key) return -1;
  if (!key->extended) return key->code;
  pending_codes_.push_back(key->code);
  return 0;
}

// The line is edited here rather than by the terminal driver, so the echo
// goes through the model like every other write; the terminal's own erase,
// kill, word-erase, interrupt and end-of-file characters keep their meaning.
// The interrupt and quit keys are reported, not raised as signals: the
// caller has a screen to clear and an exit code of its own to give.
LineRead TerminalConsole::read_line(std::string& line, std::size_t max_chars) {
  line.clear();
  for (;;) {
    present();
    errno = 0;
    wint_t ch = 0;
    const int r = read_char(ch);
    if (r == ERR && errno == EINTR) continue;
    if (r == ERR) return LineRead::ended;
    if (const std::optional<LineRead> end = line_key(r, ch, line, max_chars)) {
      if (*end == LineRead::entered) screen_write(screen_, "\r\n");
      return *end;
    }
  }
}

std::optional<LineRead> TerminalConsole::line_key(int result, wint_t ch, std::string& line,
                                                  std::size_t max_chars) {
  if (result == KEY_CODE_YES) {
    if (ch == KEY_ENTER) return LineRead::entered;
    if ((ch == KEY_BACKSPACE || ch == KEY_LEFT) && !line.empty()) erase_last(line);
    if (ch == KEY_RESIZE) {
      clearok(curscr, TRUE);
      drawn_valid_ = false;
    }
    return std::nullopt;
  }
  if (ch == '\r' || ch == '\n') return LineRead::entered;
  const cc_t* cc = modes_.c_cc;
  auto is = [&](int which) { return cc[which] != _POSIX_VDISABLE && ch == cc[which]; };
  if (is(VINTR) || is(VQUIT)) return LineRead::interrupted;
  if (is(VEOF) && line.empty()) return LineRead::ended;
  if (is(VERASE) || ch == 0x7F || ch == '\b') {
    if (!line.empty()) erase_last(line);
  } else if (is(VKILL)) {
    while (!line.empty()) erase_last(line);
  } else if (is(VWERASE)) {
    while (!line.empty() && line.back() == ' ') erase_last(line);
    while (!line.empty() && line.back() != ' ') erase_last(line);
  } else if (ch == 0x1B) {
    finish_escape();  // cursor and function keys have no use in a line
  } else {
    add_to_line(ch, line, max_chars);
  }
  return std::nullopt;
}

void TerminalConsole::erase_last(std::string& line) {
  line.pop_back();
  screen_write(screen_, "\b \b");
}

void TerminalConsole::add_to_line(wint_t ch, std::string& line, std::size_t max_chars) {
  const int code = unicode_to_cp437(static_cast<char32_t>(ch));
  if (code < 32) return;
  if (line.size() >= max_chars) {
    ++screen_.bells;  // full, as DOS's line input beeps
    return;
  }
  line.push_back(static_cast<char>(code));
  screen_put_char(screen_, static_cast<std::uint8_t>(code));
}

void TerminalConsole::pause(int milliseconds) {
  present();
  napms(milliseconds);
}

}  // namespace

std::unique_ptr<Console> open_terminal_console(const TerminalOptions& options, std::string& error) {
  if (console_open) {
    error = "the terminal console is already open";
    return nullptr;
  }
  auto console = std::make_unique<TerminalConsole>(options);
  if (!console->start(error)) return nullptr;
  return console;
}
