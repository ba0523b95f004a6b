// Whole keys on top of any console's code-at-a-time reading.
#include "platform/screen/console.h"

std::optional<PcKey> console_read_key(Console& console) {
  int code = console.read_code();
  if (code < 0) return std::nullopt;
  if (code != 0) return plain_key(static_cast<std::uint8_t>(code));
  int scan = console.read_code();
  if (scan < 0) return std::nullopt;
  return extended_key(static_cast<std::uint8_t>(scan));
}
