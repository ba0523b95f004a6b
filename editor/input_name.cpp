/*
 * Reads a short text key by key, keeping two versions of it: the screen shows the keys as typed,
 * while the returned string has its letters' case adjusted.
 */
#include "editor/input_name.h"

#include "editor/boxes.h"

namespace {

char to_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char to_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string input_name(Editor& editor, std::size_t max) {
  TextScreen& screen = editor.screen();
  screen_set_text_colour(screen, pc_white);
  cursor_on(editor);

  std::string stored;
  // Backspace leaves this alone, so the case follows the last key typed and not the last character
  // kept: "a", blank, Backspace, "b" gives "AB".
  char last_key = '\0';  // the last character key stored, as typed
  bool accepted = false;
  while (std::optional<PcKey> key = read_editor_key(editor)) {
    if (key->extended) {
      if (key->code == scan_f10) {
        editor_exit(editor, exit_broken_off);
        return {};
      }
      continue;
    }
    const std::uint8_t code = key->code;
    if (code == key_ctrl_c) {
      editor_exit(editor, exit_broken_off);
      return {};
    }
    if (code == key_enter) {
      accepted = true;
      break;
    }
    if (code == key_esc) break;
    if (code == key_backspace) {
      if (!stored.empty()) {
        // Done only while something is stored, so the cursor cannot move left of the input's
        // start.
        screen_write(screen, "\b \b");
        stored.pop_back();
      }
      continue;
    }
    if (code < 32 || stored.size() >= max) continue;
    const char c = static_cast<char>(code);
    stored.push_back(stored.empty() || last_key == ' ' ? to_upper(c) : to_lower(c));
    screen_put_char(screen, code);
    last_key = c;
  }
  // Returning before cursor_off keeps the cursor shown, as editor_exit left it.
  if (editor.ended()) return {};
  cursor_off(editor);
  return accepted ? stored : std::string();
}
