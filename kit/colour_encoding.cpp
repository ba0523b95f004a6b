// ANSI and AVATAR colour codes. ANSI numbers its colours red-green-blue from
// bit 0, the PC blue-green-red, hence the table.
#include "kit/colour_encoding.h"

#include <vector>

namespace {

constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Parts {
  int fg, bg;
  bool bright, flashing;
};

Parts parts_of(std::uint8_t attribute) {
  return {attribute & 0x07, (attribute >> 4) & 0x07, (attribute & 0x08) != 0,
          (attribute & 0x80) != 0};
}

std::string sgr(const std::vector<int>& codes) {
  std::string out = "\x1b[";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i) out += ';';
    out += std::to_string(codes[i]);
  }
  return out + "m";
}

// Reset, then everything in `to` that differs from the reset state
// (grey on black, not bright, not flashing).
std::vector<int> reset_codes(const Parts& to) {
  std::vector<int> codes{0};
  if (to.bright) codes.push_back(1);
  if (to.flashing) codes.push_back(5);
  if (to.fg != 7) codes.push_back(30 + ansi_of_pc[to.fg]);
  if (to.bg != 0) codes.push_back(40 + ansi_of_pc[to.bg]);
  return codes;
}

}  // namespace

std::string ansi_colour_sequence(std::optional<std::uint8_t> from, std::uint8_t to) {
  if (from && *from == to) return "";
  const Parts target = parts_of(to);
  std::string by_reset = sgr(reset_codes(target));
  if (!from) return by_reset;

  // Bright and flashing can only be turned off by a reset.
  const Parts current = parts_of(*from);
  if ((current.bright && !target.bright) || (current.flashing && !target.flashing)) {
    return by_reset;
  }
  std::vector<int> codes;
  if (target.bright && !current.bright) codes.push_back(1);
  if (target.flashing && !current.flashing) codes.push_back(5);
  if (target.fg != current.fg) codes.push_back(30 + ansi_of_pc[target.fg]);
  if (target.bg != current.bg) codes.push_back(40 + ansi_of_pc[target.bg]);
  std::string by_change = sgr(codes);
  return by_reset.size() < by_change.size() ? by_reset : by_change;
}

std::string avatar_colour_sequence(std::uint8_t to) {
  std::string out{'\x16', '\x01', static_cast<char>(to & 0x7F)};
  if (to & 0x80) out += "\x16\x02";
  return out;
}

std::string avatar_repeat_sequence(char ch, std::uint8_t count) {
  return std::string{'\x19', ch, static_cast<char>(count)};
}
