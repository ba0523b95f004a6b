// Copying text fields between a record buffer and the in-memory arrays, whose
// last byte (one past the disk field) is always NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/// Copies a disk field of `disk_size` bytes out of `in` into `field`
/// (`disk_size` + 1 bytes), which always ends in NUL. Bytes after a NUL are
/// kept, so the field is written back as it was read.
inline void read_text_field(const std::uint8_t* in, std::size_t disk_size, char* field) {
  std::memcpy(field, in, disk_size);
  field[disk_size] = '\0';
}

/// Writes the first `disk_size` bytes of `field` to `out`.
inline void write_text_field(const char* field, std::size_t disk_size, std::uint8_t* out) {
  std::memcpy(out, field, disk_size);
}

/// Clamps a count read from a file to 0..`max`.
inline std::int16_t clamp_count(std::int16_t value, std::int16_t max) {
  return value < 0 ? 0 : (value > max ? max : value);
}
