// Where a stretch of one kind of byte ends in a text: the kit looks at every
// byte it sends, so it reads them eight at a time where the machine's byte
// order lets the first byte that differs be found in the word at once.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace text_scan {

constexpr bool by_words = std::endian::native == std::endian::little;
constexpr std::uint64_t every_byte = 0x0101010101010101;

inline std::uint64_t word_at(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The high bit of bytes of `word` below `limit` (at most 0x80). A byte
// above one that is below may be marked too, never one before it.
inline std::uint64_t bytes_below(std::uint64_t word, std::uint8_t limit) {
  return (word - every_byte * limit) & ~word & every_byte * 0x80;
}

// Control codes: below a blank, and DEL.
inline std::uint64_t controls_in(std::uint64_t word) {
  return bytes_below(word, ' ') | bytes_below(word ^ every_byte * 0x7F, 1);
}

inline bool is_control(std::uint8_t byte) {
  return byte < ' ' || byte == 0x7F;
}

}  // namespace text_scan

/// Whether a character the terminal draws (neither a blank nor a control).
inline bool is_shown_glyph(std::uint8_t byte) {
  return byte > ' ' && byte != 0x7F;
}

/// The end of the stretch of drawn characters that begins at `at`.
inline const char* after_glyphs(const char* at, const char* end) {
  using namespace text_scan;
  if constexpr (by_words) {
    while (end - at >= 8) {
      const std::uint64_t word = word_at(at);
      const std::uint64_t stops = bytes_below(word, ' ' + 1) | controls_in(word);
      if (stops != 0) return at + std::countr_zero(stops) / 8;
      at += 8;
    }
  }
  while (at < end && is_shown_glyph(static_cast<std::uint8_t>(*at))) ++at;
  return at;
}

/// The end of the stretch of blanks that begins at `at`.
inline const char* after_blanks(const char* at, const char* end) {
  using namespace text_scan;
  if constexpr (by_words) {
    while (end - at >= 8) {
      const std::uint64_t others = word_at(at) ^ every_byte * ' ';
      if (others != 0) return at + std::countr_zero(others) / 8;
      at += 8;
    }
  }
  while (at < end && *at == ' ') ++at;
  return at;
}

/// Whether `text` holds a control code.
inline bool has_control(std::string_view text) {
  using namespace text_scan;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (end - at >= 8) {
    if (controls_in(word_at(at)) != 0) return true;
    at += 8;
  }
  for (; at < end; ++at) {
    if (is_control(static_cast<std::uint8_t>(*at))) return true;
  }
  return false;
}
