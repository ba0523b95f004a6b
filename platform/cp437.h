// The PC's character set, code page 437, and its Unicode equivalents.
//
// Used wherever CP437 text is shown on a UTF-8 terminal (the door kit's local
// screen and UTF-8 callers, the editor's screen).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The Unicode character for a CP437 code. With `screen_glyphs`, the control
/// codes 0x01-0x1F and 0x7F give the glyphs the PC's screen shows for them
/// (smiley, card suits, arrows, house); without, they stay themselves.
/// 0x00 is always U+0000.
char32_t cp437_to_unicode(std::uint8_t code, bool screen_glyphs = true);

/// Appends the UTF-8 encoding of a CP437 code to `out`.
void cp437_append_utf8(std::uint8_t code, std::string& out, bool screen_glyphs = true);

/// Converts CP437 text to UTF-8.
std::string cp437_to_utf8(std::string_view cp437_text, bool screen_glyphs = false);

/// The CP437 code for a Unicode character, or -1 when CP437 has none.
/// Plain ASCII maps to itself.
int unicode_to_cp437(char32_t ch);
