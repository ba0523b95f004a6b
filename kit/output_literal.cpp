// Text that is only ever shown, never obeyed: what other people wrote (a
// question, an answer, a name) may hold any byte, among them the control
// codes a terminal acts on (ESC starts a sequence that can clear the screen
// or set the window title, BEL rings, ^V and ^Y are AVATAR commands). Such a
// code is sent as the glyph the PC's screen shows for it where the caller's
// terminal can show that glyph (UTF-8), and as "?" where the same byte would
// be obeyed (CP437 terminals, AVATAR, the console before the line is open).
#include <string>

#include "kit/kit_state.h"
#include "kit/output.h"
#include "kit/text_scan.h"
#include "platform/cp437.h"

void kit_display_literal(std::string_view cp437) {
  KitState& k = kit_state();
  if (!has_control(cp437)) {
    kit_send_text(cp437);
    return;
  }
  if (k.line && door_control.caller_utf8) {
    // Sent as it is, the screen record forgotten: the glyphs are rare (a
    // damaged or hostile text), and the record follows controls as controls.
    std::string utf8;
    utf8.reserve(cp437.size() + cp437.size() / 2);
    for (char c : cp437) cp437_append_utf8(static_cast<unsigned char>(c), utf8, true);
    kit_send_raw(utf8);
    return;
  }
  std::string shown(cp437);
  for (char& c : shown) {
    if (text_scan::is_control(static_cast<unsigned char>(c))) c = '?';
  }
  kit_send_text(shown);
}
