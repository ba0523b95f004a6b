/*
 * Sends the texts and prompts the door's screens have in common. Prompts and refusals end in
 * wait_enter, which holds control until the caller answers, while record text goes through
 * kit_display_literal and so stays clear of kit_printf's colour names.
 */
#include "door/door_screen.h"

#include <cstring>
#include <string>

#include "kit/kit.h"
#include "platform/cp437_glyphs.h"

void press_enter() {
  kit_printf("`bright white`Press [`bright yellow`ENTER`bright white`] to continue.\n\r");
  wait_enter();
}

void press_enter_centred() {
  kit_printf(
      "\n\r`bright white`                            Press [`bright yellow`ENTER`bright "
      "white`] to continue.\n\r");
  wait_enter();
}

void wait_enter() {
  kit_get_answer("\n\r");
}

void show_refusal(const char* text) {
  kit_printf("`bright red`%s", text);
  press_enter();
}

bool caller_sees_boxes() {
  return door_control.caller_ansi || door_control.caller_avatar;
}

void send_rule() {
  kit_repeat_char(caller_sees_boxes() ? cp437_char(CP437_HLINE) : '-', 79);
}

void show_caller_text(std::string_view text, int width, bool cut) {
  const std::size_t columns = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (cut && text.size() > columns) text = text.substr(0, columns);
  // Text as long as columns or longer needs no blanks. Past this test columns exceeds the text's
  // size, so the subtractions below cannot wrap: "Soup" at width 10 gets 6 blanks.
  if (text.size() >= columns) {
    kit_display_literal(text);
    return;
  }
  // Padded as one text: a screen's rows of records are built on the stack.
  char padded[256];
  if (columns <= sizeof padded) {
    std::memcpy(padded, text.data(), text.size());
    std::memset(padded + text.size(), ' ', columns - text.size());
    kit_display_literal(std::string_view(padded, columns));
    return;
  }
  std::string shown(text);
  shown.append(columns - shown.size(), ' ');
  kit_display_literal(shown);
}
