#include "bench/wire_cost.h"

#include <algorithm>
#include <cstring>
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

// The cells whose blanks need not be sent again, as the kit may assume
// them: after a clear in black every cell, and every blank written since;
// forgotten at what the reader cannot follow, a scroll, or a write in the
// last column (terminals wrap there differently).
struct KnownBlanks {
  static constexpr int rows = 24, columns = 80;
  static constexpr std::uint8_t not_blank = 0xFF;
  bool known = false;
  int row = 0, column = 0;
  std::uint8_t cells[rows][columns];

  void cleared(std::uint8_t attribute) {
    known = true;
    row = column = 0;
    std::memset(cells, (attribute & 0xF0) == 0 ? 0 : not_blank, sizeof cells);
  }
  // Whether the cell under the cursor already shows a blank in `attribute`.
  bool holds_blank(std::uint8_t attribute) const {
    return known && column < columns - 1 && cells[row][column] == (attribute & 0xF0);
  }
  bool holds_any_blank() const {
    return known && column < columns - 1 && cells[row][column] != not_blank;
  }
  void write(char ch, std::uint8_t attribute) {
    if (!known) return;
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == '\r') {
      column = 0;
    } else if (byte == '\n') {
      known = ++row < rows;
    } else if (byte == '\b') {
      known = column > 0;
      if (column > 0) --column;
    } else if (byte == '\a') {
    } else if (byte < 0x20 || byte == 0x7F || column >= columns - 1) {
      known = false;
    } else {
      cells[row][column++] = byte == ' ' ? (attribute & 0xF0) : not_blank;
    }
  }
};

// The screen itself, 80 x 25, as both emulations draw it; kept to compare
// what two callers were shown.
struct DrawnScreen {
  static constexpr int rows = 25, columns = 80;
  std::string cells = std::string(rows * columns * 2, '\0');  // character, attribute
  int row = 0, column = 0;

  void clear(std::uint8_t attribute) {
    for (int i = 0; i < rows * columns; ++i) {
      cells[2 * i] = ' ';
      cells[2 * i + 1] = static_cast<char>(attribute);
    }
    row = column = 0;
  }
  void line_feed() {
    if (++row < rows) return;
    row = rows - 1;
    cells.erase(0, columns * 2);
    cells.append(columns * 2, '\0');
  }
  void put(char ch, std::uint8_t attribute) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == '\r') {
      column = 0;
    } else if (byte == '\n') {
      line_feed();
    } else if (byte == '\b') {
      if (column > 0) --column;
    } else if (byte != '\a') {
      const std::size_t at = static_cast<std::size_t>(row * columns + column) * 2;
      cells[at] = ch;
      cells[at + 1] = static_cast<char>(attribute);
      if (++column == columns) {
        column = 0;
        line_feed();
      }
    }
  }
  void move_to(int to_row, int to_column) {
    row = std::clamp(to_row, 0, rows - 1);
    column = std::clamp(to_column, 0, columns - 1);
  }
  // What a caller sees: a blank shows only its background.
  std::string seen() const {
    std::string out = cells;
    for (std::size_t i = 0; i < out.size(); i += 2) {
      if (out[i] == ' ' || out[i] == '\0') {
        out[i] = ' ';
        out[i + 1] = static_cast<char>(out[i + 1] & 0xF0);
      }
    }
    return out;
  }
};

struct Reader {
  WireCost cost;
  std::uint8_t attribute = GreyOnBlack;  // what the next character is shown in
  std::uint8_t last_shown = GreyOnBlack;
  bool shown_since_clear = true;
  std::vector<std::size_t> clears;   // where each screen clear begins
  std::vector<std::string> screens;  // what each clear erased, then the last
  KnownBlanks known;
  DrawnScreen drawn;
  // Blanks (written, or moved over) on cells that already show them: what
  // they cost is settled by what follows. Per cell, the attribute it was
  // written in, or not_blank where the cursor moved over it.
  std::vector<std::uint8_t> run;

  // Line breaks and the like show no colour: only characters pay for it.
  void charge(unsigned char byte, std::uint8_t in, std::int64_t count) {
    if (byte != '\r' && byte != '\n' && byte != '\b' && byte != '\a' && in != last_shown) {
      ++cost.attribute_changes;
      cost.minimum_ansi += static_cast<std::int64_t>(shortest_ansi_change(last_shown, in));
      last_shown = in;
    }
    cost.minimum_ansi += count;
  }

  // The run goes as a cursor move where that is shorter, else as blanks.
  void settle_run() {
    if (run.empty()) return;
    const std::size_t n = run.size();
    const std::size_t move = n == 1 ? 3 : 3 + digits(static_cast<int>(n));
    if (move < n) {
      cost.minimum_ansi += static_cast<std::int64_t>(move);
    } else {
      for (std::uint8_t in : run) {
        if (in == KnownBlanks::not_blank) {
          cost.minimum_ansi += 1;
        } else {
          charge(' ', in, 1);
        }
      }
    }
    run.clear();
  }

  void show(char ch, std::int64_t count) {
    cost.shown += count;
    if (count > 0) shown_since_clear = true;
    const auto byte = static_cast<unsigned char>(ch);
    for (std::int64_t k = 0; k < count; ++k) {
      drawn.put(ch, attribute);
      if (byte == ' ' && known.holds_blank(attribute)) {
        run.push_back(attribute);
        ++known.column;
        continue;
      }
      if (byte == '\r') {
        run.clear();  // the row's start is reached without them
      } else if (byte != '\n') {
        settle_run();
      }
      known.write(ch, attribute);
      charge(byte, attribute, 1);
    }
  }

  // The cursor moved `n` cells right.
  void forward(int n, std::size_t length) {
    for (int k = 0; k < n; ++k) {
      if (!known.holds_any_blank()) {
        settle_run();
        control(length);
        drawn.move_to(drawn.row, drawn.column + n - k);
        return;
      }
      run.push_back(KnownBlanks::not_blank);
      ++known.column;
      drawn.move_to(drawn.row, drawn.column + 1);
    }
  }

  // Other sequences: sent as they are, and the known cells forgotten.
  void control(std::size_t length) {
    settle_run();
    known.known = false;
    cost.control_bytes += static_cast<std::int64_t>(length);
    cost.minimum_ansi += static_cast<std::int64_t>(length);
  }

  // Clearing a screen that shows nothing yet, or homing the cursor of a
  // screen just cleared, is sent but not needed.
  void clear(std::size_t length) {
    run.clear();
    cost.control_bytes += static_cast<std::int64_t>(length);
    if (shown_since_clear) cost.minimum_ansi += static_cast<std::int64_t>(length);
    shown_since_clear = false;
  }
  void erase(std::size_t at, std::size_t length) {
    clears.push_back(at);
    screens.push_back(drawn.seen());
    clear(length);
    known.cleared(attribute);
    drawn.clear(attribute);
  }
  void home(std::size_t length) {
    clear(length);
    if (known.known) known.row = known.column = 0;
    drawn.move_to(0, 0);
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
      reader.home(length);  // ESC[2J homes the cursor on ANSI.SYS and ANSI-BBS terminals
    } else if (sent[end] == 'J' && params == "2") {
      reader.erase(i, length);
    } else if (sent[end] == 'C' && params.find_first_not_of("0123456789") == std::string::npos) {
      int n = 0;
      for (char c : params) n = n * 10 + (c - '0');
      reader.forward(n == 0 ? 1 : n, length);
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
    if (byte == 0x0C) {         // ^L: clear the screen
      reader.attribute = 0x03;  // AVATAR's clear leaves cyan on black
      reader.erase(i, 1);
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
      reader.drawn.move_to(at(i + 2) - 1, at(i + 3) - 1);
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
  reader.settle_run();
  reader.screens.push_back(reader.drawn.seen());
  return reader;
}

}  // namespace

WireCost measure_wire(const std::string& sent, WireEmulation emulation) {
  return read_wire(sent, emulation).cost;
}

std::vector<std::size_t> screen_clears(const std::string& sent, WireEmulation emulation) {
  return read_wire(sent, emulation).clears;
}

std::vector<std::string> shown_screens(const std::string& sent, WireEmulation emulation) {
  return read_wire(sent, emulation).screens;
}
