// What a screen costs on the caller's line: the bytes the door sent, read
// back the way the caller's terminal reads them, and the fewest bytes that
// could have shown the same thing.
//
// The minimum of an ANSI screen is every character shown (line breaks
// included), every other control sequence as sent (clearing the screen,
// moving the cursor), and at each shown character whose attribute differs
// from the last one shown, the shortest SGR sequence between the two. The
// SGR codes are those ANSI.SYS-era terminals know: 0, 1, 5, 30-37, 40-47,
// and "ESC[m" for a reset alone. Attributes set and changed again before a
// character is shown cost nothing; a terminal starts grey on black. Clearing
// a screen on which nothing has been shown since it was last cleared, and
// homing the cursor right after a clear (ESC[2J homes it on ANSI.SYS and
// ANSI-BBS terminals), are not needed and cost nothing either.
//
// Blanks need not be sent where the screen already shows them: after a
// clear in black, on every cell, and where a blank of the same background
// was written since, until something the reader cannot follow, a scroll
// (past the 24th row: callers have at least 24) or a write in the last
// column (terminals wrap there in different ways). A run of such blanks,
// and of cells the sent bytes move the cursor over, costs the shorter of
// ESC[nC and the blanks, and nothing before a carriage return (with only
// line feeds between), which takes the cursor to the row's start anyway.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class WireEmulation { ansi, avatar };

struct WireCost {
  std::int64_t bytes_sent = 0;         // everything on the line
  std::int64_t shown = 0;              // characters shown, repeats expanded, CR/LF included
  std::int64_t control_bytes = 0;      // non-colour control sequences (clear, cursor)
  std::int64_t colour_bytes = 0;       // colour sequences as sent
  std::int64_t attribute_changes = 0;  // shown characters whose attribute differs
  std::int64_t minimum_ansi = 0;       // the fewest bytes an ANSI line needs
  std::int64_t malformed = 0;          // sequences the terminal would not understand
};

/// Reads `sent` as a terminal of the given emulation would.
WireCost measure_wire(const std::string& sent, WireEmulation emulation);

/// Where in `sent` each screen clear begins (ESC[2J, or AVATAR's ^L; a 0x0C
/// inside another code is not one).
std::vector<std::size_t> screen_clears(const std::string& sent, WireEmulation emulation);

/// What the caller was shown, as 80 x 25 cells of character and attribute
/// (a blank only by its background): what each clear erased, then what the
/// screen shows at the end.
std::vector<std::string> shown_screens(const std::string& sent, WireEmulation emulation);

/// Length of the shortest SGR sequence (ANSI.SYS codes) that takes a terminal
/// from PC attribute `from` to `to`; 0 when they are equal.
std::size_t shortest_ansi_change(std::uint8_t from, std::uint8_t to);

/// Seconds the bytes take on a line of `bits_per_second` with 8N1 framing
/// (10 bits a byte).
inline double line_seconds(std::int64_t bytes, int bits_per_second) {
  return static_cast<double>(bytes) * 10.0 / bits_per_second;
}
