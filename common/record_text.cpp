// Text fields of the record files: the text ends at the first NUL or at the
// field's end, whichever comes first.
#include "common/record_text.h"

#include <cstring>

std::string_view field_text(const char* field, std::size_t disk_size) {
  const void* nul = std::memchr(field, '\0', disk_size);
  std::size_t length =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : disk_size;
  return std::string_view(field, length);
}

void set_field_text(char* field, std::size_t disk_size, std::string_view text) {
  if (disk_size == 0) {
    field[0] = '\0';
    return;
  }
  std::size_t length = text.size() < disk_size - 1 ? text.size() : disk_size - 1;
  // A NUL inside `text` would end the text there on reading; copying it as it
  // is keeps that meaning, so nothing special is done about it.
  std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, disk_size + 1 - length);
}
