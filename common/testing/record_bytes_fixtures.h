// Helpers for building record fixtures byte by byte in the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

/// Copies `text` (without a NUL) to `at` in `bytes`.
inline void put_text(std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view text) {
  std::memcpy(bytes.data() + at, text.data(), text.size());
}

/// Fills `count` bytes from `at` with `value`.
inline void fill_bytes(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t count,
                       std::uint8_t value) {
  std::memset(bytes.data() + at, value, count);
}
