// Record texts made safe for the places the exports put them. A record's
// text comes from callers: any byte may be in it, among them the control
// codes that a terminal obeys (ESC starts a sequence, Ctrl-Z ends a DOS text
// file) and the characters that mean markup in HTML.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

/// CP437 text for a CP437 file: every control code (0x00-0x1F, 0x7F) becomes
/// "?", so that the text can only ever show itself.
std::string cp437_printable(std::string_view cp437_text);

/// CP437 text as UTF-8, control codes as the glyphs the PC shows for them
/// (0x01 a smiling face, 0x1B an arrow), never as controls.
std::string cp437_as_utf8(std::string_view cp437_text);

/// UTF-8 text (a command-line argument) as printable CP437: characters that
/// CP437 lacks and bytes that are not UTF-8 become "?".
std::string utf8_as_cp437(std::string_view utf8_text);

/// UTF-8 text (a command-line argument) as UTF-8 with only the characters
/// CP437 has, so that every export shows the same text.
std::string utf8_within_cp437(std::string_view utf8_text);

/// UTF-8 text with & < > " ' and ` written as character references.
std::string html_escaped(std::string_view utf8_text);

/// A JSON string literal, quotes included. Besides what JSON requires, "<",
/// ">", "&" and U+2028/U+2029 are escaped, so the literal is also safe inside
/// an HTML page or a JavaScript source.
std::string json_string(std::string_view utf8_text);

/// A moment as ISO 8601 in UTC: "1994-12-05T14:03:07Z".
std::string iso_8601_utc(std::time_t moment);

/// `text` cut to `width` bytes or padded with blanks to it (CP437: one byte,
/// one column).
std::string fitted(std::string_view text, std::size_t width);
