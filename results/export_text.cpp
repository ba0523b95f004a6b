/*
 * Converts and escapes text for the export formats. CP437 is one byte per character, so its
 * functions work byte by byte; UTF-8 input is decoded by next_utf8 and then looked up in CP437.
 * What cannot be shown becomes "?" instead of stopping the conversion. The HTML and JSON functions
 * expect text that is already UTF-8 and pass its multi-byte sequences through, apart from the two
 * line separators that JSON output escapes.
 */
#include "results/export_text.h"

#include <cstdio>

#include "platform/cp437.h"

namespace {

bool is_control(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The next character of UTF-8 text, or -1 for a byte that does not begin a
// well-formed sequence (which is then taken alone).
long next_utf8(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  // The lead byte gives the number of bytes that follow: 0xC2-0xDF one, 0xE0-0xEF two, 0xF0-0xF4
  // three. Stray continuation bytes and 0xC0 or 0xC1 give -1.
  int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (extra < 0 || lead >= 0xF5) return -1;
  // Keeps the payload bits of the lead. For C3 A9 the mask is 0x1F, leaving 3; then (3 << 6) |
  // 0x29 gives 0xE9.
  long ch = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size()) return -1;
    const auto next = static_cast<unsigned char>(text[at]);
    // The offending byte is not consumed, so the next call reads it as a possible lead.
    if ((next & 0xC0) != 0x80) return -1;
    ch = (ch << 6) | (next & 0x3F);
    ++at;
  }
  return ch;
}

}  // namespace

std::string cp437_printable(std::string_view cp437_text) {
  std::string out(cp437_text);
  for (char& c : out) {
    if (is_control(static_cast<unsigned char>(c))) c = '?';
  }
  return out;
}

std::string cp437_as_utf8(std::string_view cp437_text) {
  std::string out;
  for (char c : cp437_text) {
    const auto code = static_cast<unsigned char>(c);
    if (code == 0) {
      out += '?';
      continue;
    }
    cp437_append_utf8(code, out, true);
  }
  return out;
}

std::string utf8_as_cp437(std::string_view utf8_text) {
  std::string out;
  for (std::size_t at = 0; at < utf8_text.size();) {
    const long ch = next_utf8(utf8_text, at);
    const int code = ch < 0 ? -1 : unicode_to_cp437(static_cast<char32_t>(ch));
    // The test comes after the lookup, so no control byte gets out whichever character led to it.
    out += code < 0 || is_control(static_cast<unsigned char>(code)) ? '?' : static_cast<char>(code);
  }
  return out;
}

std::string utf8_within_cp437(std::string_view utf8_text) {
  return cp437_as_utf8(utf8_as_cp437(utf8_text));
}

std::string html_escaped(std::string_view utf8_text) {
  std::string out;
  // Going by bytes is enough: within a multi-byte UTF-8 character every byte is 0x80 or above and
  // matches none of these cases.
  for (char c : utf8_text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '`':
        out += "&#96;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string json_string(std::string_view utf8_text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8_text.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8_text[i]);
    char escape[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else if (c == 0xE2 && i + 2 < utf8_text.size() &&
               static_cast<unsigned char>(utf8_text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(utf8_text[i + 2]) & 0xFE) == 0xA8) {
      out += static_cast<unsigned char>(utf8_text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // Skips the two trailing bytes; the loop steps over the first.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string iso_8601_utc(std::time_t moment) {
  std::tm parts{};
  gmtime_r(&moment, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

std::string fitted(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}
