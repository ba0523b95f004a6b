#include "editor/edit_field.h"

#include <cstring>
#include <string>

#include "editor/boxes.h"
#include "editor/screen_text.h"

namespace {

// The standard white-space class of the C library.
bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct Field {
  TextScreen& screen;
  std::string text;  // the working text, never longer than width
  std::size_t width;
  std::size_t p = 0;  // cursor position in the text; the screen cursor is at column p + 1
  bool insert = true;

  // The character at p, or NUL at the end of the text.
  char at() const { return p < text.size() ? text[p] : '\0'; }

  void step_left() {
    screen_write(screen, "\b");
    --p;
  }
  void step_right() {
    screen_put_char(screen, static_cast<std::uint8_t>(text[p]));
    ++p;
  }

  // Rewrites from p to the end and one blank after it (what was the last
  // character), then puts the cursor back at p.
  void rewrite_tail() {
    std::string tail = text.substr(p) + " ";
    screen_write(screen, tail);
    step_back(screen, static_cast<int>(tail.size()));
  }

  void backspace() {
    if (p == 0) return;
    if (p == text.size()) {
      screen_write(screen, "\b \b");
      text.pop_back();
      --p;
      return;
    }
    text.erase(p - 1, 1);
    screen_write(screen, "\b");
    --p;
    rewrite_tail();
  }

  void type(char c) {
    if (p == width) return;
    if (insert && p < text.size()) {
      // A full field takes no more: nothing is pushed out at its end.
      if (text.size() == width) return;
      text.insert(p, 1, c);
      std::string shown = text.substr(p);
      screen_write(screen, shown);
      step_back(screen, static_cast<int>(shown.size()) - 1);
      ++p;
      return;
    }
    if (p == text.size())
      text.push_back(c);
    else
      text[p] = c;
    screen_put_char(screen, static_cast<std::uint8_t>(c));
    ++p;
  }

  void word_left() {
    if (p > 0) step_left();
    while (p > 0 && is_white(at())) step_left();
    if (p > 0) step_left();
    while (p > 0 && !is_white(at())) step_left();
  }

  void word_right() {
    if (p < text.size()) step_right();
    while (p < text.size() && is_white(at())) step_right();
    if (p < text.size()) step_right();
    while (p < text.size() && !is_white(at())) step_right();
  }

  void delete_to_end() {
    std::size_t count = text.size() - p;
    screen_write(screen, std::string(count, ' '));
    step_back(screen, static_cast<int>(count));
    text.resize(p);
  }

  // Handles one key; false when it ends the edit (Enter or Esc, in `accepted`).
  bool handle(const PcKey& key, bool& accepted) {
    if (key.extended) {
      switch (key.code) {
        case scan_left:
          if (p > 0) step_left();
          break;
        case scan_right:
          if (p < text.size() && p < width) step_right();
          break;
        case scan_home:
          while (p > 0) step_left();
          break;
        case scan_end:
          while (p < text.size()) step_right();
          break;
        case scan_insert:
          insert = !insert;
          break;
        case scan_delete:
          if (p < text.size()) {
            text.erase(p, 1);
            rewrite_tail();
          }
          break;
        case scan_ctrl_left:
          word_left();
          break;
        case scan_ctrl_right:
          word_right();
          break;
        case scan_ctrl_end:
          delete_to_end();
          break;
        case scan_ctrl_home:
          for (std::size_t n = p; n > 0; --n) backspace();
          break;
        default:
          break;  // other extended keys do nothing here
      }
      return true;
    }
    switch (key.code) {
      case key_backspace:
        backspace();
        return true;
      case key_enter:
        accepted = true;
        return false;
      case key_esc:
        accepted = false;
        return false;
      default:
        // Control codes would reach callers' terminals as commands when the
        // door shows the text, so only printable codes are characters.
        if (key.code >= 32) type(static_cast<char>(key.code));
        return true;
    }
  }
};

}  // namespace

std::size_t edit_field(Editor& editor, char* text, std::size_t width) {
  TextScreen& screen = editor.screen();
  const std::string initial(text);
  Field field{screen, initial.substr(0, width), width};

  set_colours(screen, pc_magenta, pc_yellow);
  cursor_on(editor);
  screen_write(screen, pad_right(field.text, width));
  step_back(screen, static_cast<int>(width));

  bool accepted = false;
  for (;;) {
    std::optional<PcKey> key = read_editor_key(editor);
    if (!key) return initial.size();
    if (!field.handle(*key, accepted)) break;
  }

  step_back(screen, static_cast<int>(field.p));
  set_colours(screen, pc_blue, pc_white);
  screen_write(screen, pad_right(accepted ? field.text : initial.substr(0, width), width));
  cursor_off(editor);
  if (!accepted) return initial.size();
  // The rest of the field is cleared too, so that no piece of the old text
  // stays in the record after the new one's NUL.
  std::memset(text, 0, width + 1);
  // The field holds at most width characters: the memset left the NUL.
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
  std::memcpy(text, field.text.data(), field.text.size());
  return field.text.size();
}
