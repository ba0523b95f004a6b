#include "bench/wire_cost.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// ANSI numbers colours red-green-blue from bit 0, the PC blue-green-red.
constexpr std::uint8_t pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint8_t GreyOnBlack = 0x07;

std::size_t digits(int code) {
  return code >= 10 ? 2 : 1;
}

// Length of "ESC[" codes joined by ';' "m".
std::size_t sgr_length(const std::vector<int>& codes) {
  if (codes.empty()) return 3;  // ESC[m, a reset alone
  std::size_t length = 3 + codes.size() - 1;
  for (int code : codes) length += digits(code);
  return length;
}

// Applies one SGR parameter list to a PC attribute; false for a code an
// ANSI.SYS-era terminal does not know.
bool apply_sgr(std::string_view params, std::uint8_t& attribute) {
  if (params.empty()) {
    attribute = GreyOnBlack;
    return true;
  }
  bool known = true;
  std::size_t start = 0;
  while (start <= params.size()) {
    const std::size_t end = std::min(params.find(';', start), params.size());
    int code = 0;
    for (std::size_t i = start; i < end; ++i) code = code * 10 + (params[i] - '0');
    if (code == 0) {
      attribute = GreyOnBlack;
    } else if (code == 1) {
      attribute |= 0x08;
    } else if (code == 5) {
      attribute |= 0x80;
    } else if (code >= 30 && code <= 37) {
      attribute = static_cast<std::uint8_t>((attribute & 0xF8) | pc_of_ansi[code - 30]);
    } else if (code >= 40 && code <= 47) {
      attribute = static_cast<std::uint8_t>((attribute & 0x8F) | (pc_of_ansi[code - 40] << 4));
    } else {
      known = false;
    }
    start = end + 1;
  }
  return known;
}

struct Reader {
  WireCost cost;
  std::uint8_t attribute = GreyOnBlack;  // what the next character is shown in
  std::uint8_t last_shown = GreyOnBlack;
  bool shown_since_clear = true;
  std::vector<std::size_t> clears;  // where each screen clear begins

  void show(char ch, std::int64_t count) {
    cost.shown += count;
    if (count > 0) shown_since_clear = true;
    const auto byte = static_cast<unsigned char>(ch);
    // Line breaks and the like show no colour: only characters pay for it.
    if (byte == '\r' || byte == '\n' || byte == '\b' || byte == '\a') {
      cost.minimum_ansi += count;
      return;
    }
    if (attribute != last_shown) {
      ++cost.attribute_changes;
      cost.minimum_ansi += static_cast<std::int64_t>(shortest_ansi_change(last_shown, attribute));
      last_shown = attribute;
    }
    cost.minimum_ansi += count;
  }

  void control(std::size_t length) {
    cost.control_bytes += static_cast<std::int64_t>(length);
    cost.minimum_ansi += static_cast<std::int64_t>(length);
  }

  // Clearing a screen that shows nothing yet, or homing the cursor of a
  // screen just cleared, is sent but not needed.
  void clear(std::size_t length) {
    cost.control_bytes += static_cast<std::int64_t>(length);
    if (shown_since_clear) cost.minimum_ansi += static_cast<std::int64_t>(length);
    shown_since_clear = false;
  }
};

void read_ansi(const std::string& sent, Reader& reader) {
  std::size_t i = 0;
  while (i < sent.size()) {
    if (sent[i] != '\x1b') {
      reader.show(sent[i], 1);
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    if (end < sent.size() && sent[end] == '[') {
      ++end;
      while (end < sent.size() && (static_cast<unsigned char>(sent[end]) < 0x40 ||
                                   static_cast<unsigned char>(sent[end]) > 0x7E)) {
        ++end;
      }
    }
    if (end >= sent.size() || sent[i + 1] != '[') {
      ++reader.cost.malformed;
      reader.control(std::min(end + 1, sent.size()) - i);
      i = std::min(end + 1, sent.size());
      continue;
    }
    const std::string_view params(sent.data() + i + 2, end - i - 2);
    const std::size_t length = end + 1 - i;
    if (sent[end] == 'm') {
      reader.cost.colour_bytes += static_cast<std::int64_t>(length);
      bool digits_only = true;
      for (char c : params) digits_only = digits_only && ((c >= '0' && c <= '9') || c == ';');
      if (!digits_only || !apply_sgr(params, reader.attribute)) ++reader.cost.malformed;
    } else if (sent[end] == 'H' && (params.empty() || params == "1;1")) {
      reader.clear(length);  // ESC[2J homes the cursor on ANSI.SYS and ANSI-BBS terminals
    } else if (sent[end] == 'J' && params == "2") {
      reader.clears.push_back(i);
      reader.clear(length);
    } else {
      reader.control(length);
    }
    i = end + 1;
  }
}

void read_avatar(const std::string& sent, Reader& reader) {
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return k < sent.size() ? static_cast<std::uint8_t>(sent[k]) : 0; };
  while (i < sent.size()) {
    const std::uint8_t byte = at(i);
    if (byte == 0x19) {  // ^Y char count: repeat
      if (i + 2 >= sent.size()) {
        ++reader.cost.malformed;
        break;
      }
      reader.show(sent[i + 1], at(i + 2));
      i += 3;
      continue;
    }
    if (byte == 0x0C) {  // ^L: clear the screen
      reader.clears.push_back(i);
      reader.clear(1);
      reader.attribute = 0x03;  // AVATAR's clear leaves cyan on black
      ++i;
      continue;
    }
    if (byte != 0x16) {
      reader.show(sent[i], 1);
      ++i;
      continue;
    }
    const std::uint8_t command = at(i + 1);
    std::size_t length = 2;
    if (command == 0x01) {  // ^V^A attribute
      length = 3;
      reader.attribute = at(i + 2) & 0x7F;
      reader.cost.colour_bytes += 3;
    } else if (command == 0x02) {  // ^V^B flashing on
      reader.attribute |= 0x80;
      reader.cost.colour_bytes += 2;
    } else if (command >= 0x03 && command <= 0x07) {  // cursor moves, clear to end of line
      reader.control(2);
    } else if (command == 0x08) {  // ^V^H row column
      length = 4;
      reader.control(4);
    } else {
      ++reader.cost.malformed;
      reader.control(2);
    }
    i += length;
  }
}

}  // namespace

std::size_t shortest_ansi_change(std::uint8_t from, std::uint8_t to) {
  if (from == to) return 0;
  const int from_fg = from & 0x07, to_fg = to & 0x07;
  const int from_bg = (from >> 4) & 0x07, to_bg = (to >> 4) & 0x07;
  const bool from_bright = from & 0x08, to_bright = to & 0x08;
  const bool from_flash = from & 0x80, to_flash = to & 0x80;
  constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

  // Through a reset: grey on black, then what differs from it.
  std::vector<int> reset{0};
  if (to_bright) reset.push_back(1);
  if (to_flash) reset.push_back(5);
  if (to_fg != 7) reset.push_back(30 + ansi_of_pc[to_fg]);
  if (to_bg != 0) reset.push_back(40 + ansi_of_pc[to_bg]);
  std::size_t best = reset.size() == 1 ? sgr_length({}) : sgr_length(reset);

  // Without one: possible unless brightness or flashing has to go off.
  if ((!from_bright || to_bright) && (!from_flash || to_flash)) {
    std::vector<int> change;
    if (to_bright && !from_bright) change.push_back(1);
    if (to_flash && !from_flash) change.push_back(5);
    if (to_fg != from_fg) change.push_back(30 + ansi_of_pc[to_fg]);
    if (to_bg != from_bg) change.push_back(40 + ansi_of_pc[to_bg]);
    best = std::min(best, sgr_length(change));
  }
  return best;
}

namespace {

Reader read_wire(const std::string& sent, WireEmulation emulation) {
  Reader reader;
  reader.cost.bytes_sent = static_cast<std::int64_t>(sent.size());
  if (emulation == WireEmulation::ansi) {
    read_ansi(sent, reader);
  } else {
    read_avatar(sent, reader);
  }
  return reader;
}

}  // namespace

WireCost measure_wire(const std::string& sent, WireEmulation emulation) {
  return read_wire(sent, emulation).cost;
}

std::vector<std::size_t> screen_clears(const std::string& sent, WireEmulation emulation) {
  return read_wire(sent, emulation).clears;
}
