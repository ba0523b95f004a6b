// UTF-8 to CP437; see utf8_to_cp437.h for what counts as well-formed.
#include "platform/utf8_to_cp437.h"

#include "platform/cp437.h"

namespace {

// Bytes in all of a sequence led by `lead`; 0 when `lead` leads none.
int sequence_length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `byte` may follow the bytes held so far. The second byte's range
// depends on the lead: it shuts out overlong forms, surrogates and anything
// above U+10FFFF.
bool continues(const Utf8ToCp437& d, std::uint8_t byte) {
  std::uint8_t low = 0x80, high = 0xBF;
  if (d.held_count == 1) {
    switch (d.held[0]) {
      case 0xE0:
        low = 0xA0;
        break;
      case 0xED:
        high = 0x9F;
        break;
      case 0xF0:
        low = 0x90;
        break;
      case 0xF4:
        high = 0x8F;
        break;
      default:
        break;
    }
  }
  return byte >= low && byte <= high;
}

char32_t sequence_value(const Utf8ToCp437& d) {
  auto value = static_cast<char32_t>(d.held[0] & (0x7F >> d.length));
  for (int i = 1; i < d.length; ++i) value = (value << 6) | (d.held[i] & 0x3Fu);
  return value;
}

void start(Utf8ToCp437& d, std::uint8_t byte, std::string& cp437) {
  d.length = sequence_length(byte);
  if (d.length == 0) {
    cp437 += static_cast<char>(byte);
    return;
  }
  d.held[0] = byte;
  d.held_count = 1;
}

}  // namespace

bool utf8_to_cp437_feed(Utf8ToCp437& d, std::uint8_t byte, std::string& cp437) {
  if (d.held_count > 0) {
    if (continues(d, byte)) {
      d.held[d.held_count++] = byte;
      if (d.held_count < d.length) return true;
      const int code = unicode_to_cp437(sequence_value(d));
      cp437 += code < 0 ? '?' : static_cast<char>(code);
      d.held_count = 0;
      return true;
    }
    // The sequence broke off: its bytes were CP437 after all, and this
    // byte may begin anything.
    utf8_to_cp437_flush(d, cp437);
  }
  if (byte < 0x80) return false;
  start(d, byte, cp437);
  return true;
}

bool utf8_to_cp437_holding(const Utf8ToCp437& d) {
  return d.held_count > 0;
}

void utf8_to_cp437_flush(Utf8ToCp437& d, std::string& cp437) {
  for (int i = 0; i < d.held_count; ++i) cp437 += static_cast<char>(d.held[i]);
  d.held_count = 0;
}

std::string utf8_to_cp437(std::string_view text) {
  Utf8ToCp437 decoder;
  std::string cp437;
  cp437.reserve(text.size());
  for (char c : text) {
    if (!utf8_to_cp437_feed(decoder, static_cast<std::uint8_t>(c), cp437)) cp437 += c;
  }
  utf8_to_cp437_flush(decoder, cp437);
  return cp437;
}
