// ANSI and AVATAR colour codes. ANSI numbers its colours red-green-blue from
// bit 0, the PC blue-green-red, hence the table.
#include "kit/colour_encoding.h"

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

// An SGR sequence built in place: every code is one or two digits, and there
// are at most five, so it never outgrows the array (nor a short string).
class Sgr {
 public:
  void add(int code) {
    if (codes_++ > 0) text_[size_++] = ';';
    if (code >= 10) text_[size_++] = static_cast<char>('0' + code / 10);
    text_[size_++] = static_cast<char>('0' + code % 10);
  }
  std::size_t size() const { return size_ + 1; }  // with the final "m"
  void append_to(std::string& out) const {
    out.append(text_, size_);
    out += 'm';
  }

 private:
  char text_[16] = {'\x1b', '['};
  std::size_t size_ = 2;
  int codes_ = 0;
};

// Reset, then everything in `to` that differs from the reset state
// (grey on black, not bright, not flashing).
Sgr by_reset(const Parts& to) {
  Sgr codes;
  codes.add(0);
  if (to.bright) codes.add(1);
  if (to.flashing) codes.add(5);
  if (to.fg != 7) codes.add(30 + ansi_of_pc[to.fg]);
  if (to.bg != 0) codes.add(40 + ansi_of_pc[to.bg]);
  return codes;
}

}  // namespace

void append_ansi_colour_sequence(std::string& out, std::optional<std::uint8_t> from,
                                 std::uint8_t to) {
  if (from && *from == to) return;
  const Parts target = parts_of(to);
  const Sgr reset = by_reset(target);
  if (!from) return reset.append_to(out);

  // Bright and flashing can only be turned off by a reset.
  const Parts current = parts_of(*from);
  if ((current.bright && !target.bright) || (current.flashing && !target.flashing)) {
    return reset.append_to(out);
  }
  Sgr change;
  if (target.bright && !current.bright) change.add(1);
  if (target.flashing && !current.flashing) change.add(5);
  if (target.fg != current.fg) change.add(30 + ansi_of_pc[target.fg]);
  if (target.bg != current.bg) change.add(40 + ansi_of_pc[target.bg]);
  (reset.size() < change.size() ? reset : change).append_to(out);
}

std::string ansi_colour_sequence(std::optional<std::uint8_t> from, std::uint8_t to) {
  std::string out;
  append_ansi_colour_sequence(out, from, to);
  return out;
}

std::string avatar_colour_sequence(std::uint8_t to) {
  std::string out{'\x16', '\x01', static_cast<char>(to & 0x7F)};
  if (to & 0x80) out += "\x16\x02";
  return out;
}

std::string avatar_repeat_sequence(char ch, std::uint8_t count) {
  return std::string{'\x19', ch, static_cast<char>(count)};
}
