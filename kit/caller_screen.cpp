/*
 * Models the caller's cursor and the background of each blank cell, so that blanks already showing
 * can be skipped. A clear starts the model, the write and follow functions advance it, and output
 * whose effect is uncertain drops `known` until the next clear. A caller asks for the blanks ahead
 * first, then skips at most that many.
 */
#include "kit/caller_screen.h"

#include <algorithm>
#include <cstring>

#include "kit/text_scan.h"

namespace {

// Keeps the high nibble, so 0x1F gives 0x10; the result can never equal not_blank (0xFF).
std::uint8_t background(std::uint8_t attribute) {
  return attribute & 0xF0;
}

}  // namespace

// The old cells stay in place, so `known` has to be checked before they are used.
void caller_screen_forget(CallerScreen& screen) {
  screen.known = false;
}

void caller_screen_cleared(CallerScreen& screen, int rows, std::optional<std::uint8_t> attribute) {
  screen.known = true;
  // Counts outside 1..23 become 24, which keeps row indexes inside the array.
  screen.rows = rows >= 1 && rows < CallerScreen::most_rows ? rows : CallerScreen::most_rows;
  screen.row = 0;
  screen.column = 0;
  const bool black = attribute && background(*attribute) == 0;
  std::memset(screen.cells, black ? 0 : CallerScreen::not_blank, sizeof screen.cells);
}

int caller_screen_blanks_ahead(const CallerScreen& screen, std::uint8_t attribute, int most) {
  if (!screen.known) return 0;
  const std::uint8_t* row = screen.cells[screen.row];
  // Leaves out the last column: from column 70 with `most` 20, end is 79 and at most 9 cells
  // count.
  const int end = std::min(screen.column + most, CallerScreen::columns - 1);
  const std::uint8_t wanted = background(attribute);
  int column = screen.column;
  // Blanks come in runs of a row's width: eight cells are looked at at once.
  const std::uint64_t eight_wanted = text_scan::every_byte * wanted;
  // The bound of eight keeps the read inside the row; the single steps afterwards find the exact
  // mismatch.
  while (end - column >= 8 &&
         text_scan::word_at(reinterpret_cast<const char*>(row + column)) == eight_wanted) {
    column += 8;
  }
  while (column < end && row[column] == wanted) ++column;
  return column - screen.column;
}

void caller_screen_skip(CallerScreen& screen, int count) {
  screen.column += count;
}

namespace {

void write_cells(CallerScreen& screen, int count, std::uint8_t cell) {
  if (!screen.known) return;
  // From column 75 four cells fit, but five reach 80 and forget the screen. Testing before the
  // memset keeps it within the row.
  if (screen.column + count >= CallerScreen::columns) {
    screen.known = false;  // the last column was written
    return;
  }
  std::memset(&screen.cells[screen.row][screen.column], cell, static_cast<std::size_t>(count));
  screen.column += count;
}

}  // namespace

void caller_screen_write_glyphs(CallerScreen& screen, int count) {
  write_cells(screen, count, CallerScreen::not_blank);
}

void caller_screen_write_blanks(CallerScreen& screen, int count, std::uint8_t attribute) {
  write_cells(screen, count, background(attribute));
}

void caller_screen_write_text(CallerScreen& screen, const char* text, int count,
                              std::optional<std::uint8_t> attribute) {
  if (!screen.known) return;
  if (screen.column + count >= CallerScreen::columns) {
    screen.known = false;  // the last column was written
    return;
  }
  // With the attribute unknown, a blank is stored as not_blank, so it is never skipped later.
  const std::uint8_t blank = attribute ? background(*attribute) : CallerScreen::not_blank;
  std::uint8_t* cells = &screen.cells[screen.row][screen.column];
  for (int i = 0; i < count; ++i) cells[i] = text[i] == ' ' ? blank : CallerScreen::not_blank;
  screen.column += count;
}

void caller_screen_follow(CallerScreen& screen, std::uint8_t byte,
                          std::optional<std::uint8_t> attribute) {
  if (!screen.known) return;
  switch (byte) {
    case '\r':
      screen.column = 0;
      return;
    case '\n':
      // The column stays, as only '\r' resets it. Row 23 of 24 would become 24, past the array, so
      // the screen is forgotten.
      if (++screen.row >= screen.rows) screen.known = false;  // scrolled
      return;
    case '\b':
      // At the left edge terminals differ (some go up a row).
      if (screen.column == 0) screen.known = false;
      if (screen.column > 0) --screen.column;
      return;
    case '\a':
      return;
    default:
      break;
  }
  // Other control codes (and ESC, which begins a sequence) show a glyph on
  // some terminals and act on others.
  if (byte < 0x20 || byte == 0x7F || screen.column >= CallerScreen::columns - 1) {
    screen.known = false;
    return;
  }
  screen.cells[screen.row][screen.column] =
      byte == ' ' && attribute ? background(*attribute) : CallerScreen::not_blank;
  ++screen.column;
}
