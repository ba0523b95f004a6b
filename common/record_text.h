// Fixed-size, NUL-terminated CP437 text fields of the record files.
//
// In memory each field is one byte longer than on disk and that last byte is
// always NUL, so a field that fills its whole width on disk (no NUL: a damaged
// or foreign file) still ends at the field's end. The bytes after the NUL are
// kept as they were read, so a record read and written back unchanged stays
// byte for byte the same.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// The text of a field: up to the first NUL, at most `disk_size` bytes.
std::string_view field_text(const char* field, std::size_t disk_size);

/// Stores `text` in a field of `disk_size` bytes on disk (`disk_size` + 1 in
/// memory): cut to `disk_size` - 1 bytes, the rest of the field zeroed.
void set_field_text(char* field, std::size_t disk_size, std::string_view text);

// Field helpers that take the array itself, so the size cannot be wrong.
template <std::size_t N>
std::string_view field_text(const char (&field)[N]) {
  return field_text(field, N - 1);
}
template <std::size_t N>
void set_field_text(char (&field)[N], std::string_view text) {
  set_field_text(field, N - 1, text);
}
