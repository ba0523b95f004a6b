// The PC's 80 x 25 colour text screen as a plain model: cells of a CP437
// character and an attribute, a window, a cursor, and the BIOS/conio style
// writes the editor's screens are built from.
//
// Nothing here touches a terminal; a Console (console.h) draws the model.
// Coordinates are 1-based (column, row). The window is a rectangle in screen
// coordinates; the cursor operations that take (x, y) are relative to it, as
// gotoxy() is, and the cell operations take screen coordinates.
//
// Attribute byte, as in the PC's video memory:
//   bits 0-3  text colour (0-15)
//   bits 4-6  background colour (0-7)
//   bit  7    blink
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_colours.h"

constexpr int screen_columns = 80;
constexpr int screen_rows = 25;

/// Light grey on black, the screen's colours after a reset.
constexpr std::uint8_t default_attribute = 0x07;

struct ScreenCell {
  std::uint8_t ch = ' ';  // CP437 code
  std::uint8_t attr = default_attribute;
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

/// A rectangle in screen coordinates, both corners included.
struct ScreenRect {
  int left = 1;
  int top = 1;
  int right = screen_columns;
  int bottom = screen_rows;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

/// Only two states are used: the underline cursor and no cursor. `block` is
/// there for completeness (the BIOS could show any range of scan lines).
enum class CursorShape : std::uint8_t { hidden, underline, block };

struct TextScreen {
  std::array<ScreenCell, screen_columns * screen_rows> cells{};
  ScreenRect window{};
  int cursor_x = 1;                       // screen column of the cursor, 1..80
  int cursor_y = 1;                       // screen row of the cursor, 1..25
  std::uint8_t attr = default_attribute;  // used by writes, clears and scrolls
  CursorShape cursor = CursorShape::underline;
  int bells = 0;  // "\a" written so far; a presenter beeps when it grows
};

/// A copy of the cells of one rectangle, row by row.
struct ScreenCopy {
  ScreenRect rect{};
  std::vector<ScreenCell> cells;
};

// --- window and cursor -----------------------------------------------------

/// Makes `rect` (screen coordinates) the window and puts the cursor at its
/// (1, 1), as conio's window() does. A rectangle that is empty or leaves the
/// screen is refused: nothing changes and false is returned.
bool screen_set_window(TextScreen& screen, const ScreenRect& rect);

/// Moves the cursor to window column `x`, row `y`. A position outside the
/// window is ignored (the cursor stays), as gotoxy() does.
void screen_goto(TextScreen& screen, int x, int y);

/// The cursor's column and row relative to the window (wherex/wherey).
int screen_where_x(const TextScreen& screen);
int screen_where_y(const TextScreen& screen);

void screen_set_cursor(TextScreen& screen, CursorShape shape);

// --- colours ---------------------------------------------------------------

/// Replaces the whole attribute used by later writes.
void screen_set_attr(TextScreen& screen, std::uint8_t attr);

/// Sets the text colour (0-15, plus `pc_blink`), keeping the background, as
/// textcolor() does.
void screen_set_text_colour(TextScreen& screen, std::uint8_t colour);

/// Sets the background colour (0-7; higher values are taken modulo 8),
/// keeping text colour and blink, as textbackground() does.
void screen_set_background(TextScreen& screen, std::uint8_t colour);

// --- writes ----------------------------------------------------------------

/// Writes CP437 text at the cursor in the current attribute, as the console's
/// direct writes do: "\n" moves one row down (same column), "\r" to the
/// window's first column, "\b" one column left (not past the window's left
/// edge), "\a" rings the bell; every other byte, the other control codes
/// included, shows its glyph. Writing in the window's last column moves the
/// cursor to the start of the next row at once; moving down from the window's
/// last row scrolls the window up one row and blanks its last row in the
/// current attribute.
void screen_write(TextScreen& screen, std::string_view cp437);
void screen_put_char(TextScreen& screen, std::uint8_t ch);

/// Blanks the window in the current attribute and puts the cursor at (1, 1).
void screen_clear_window(TextScreen& screen);

/// Blanks from the cursor to the window's right edge in the current
/// attribute; the cursor stays (clreol).
void screen_clear_to_end_of_row(TextScreen& screen);

/// Scrolls the window up by one row; its last row is blanked in the current
/// attribute. The cursor stays.
void screen_scroll_up(TextScreen& screen);

// --- cells -----------------------------------------------------------------

/// The cell at screen column `x`, row `y`. Outside the screen: a blank cell.
ScreenCell screen_cell(const TextScreen& screen, int x, int y);

/// Writes one cell at screen (x, y) without moving the cursor; outside the
/// screen nothing happens.
void screen_put_cell(TextScreen& screen, int x, int y, ScreenCell cell);

/// The characters of `length` cells from screen (x, y) on, as CP437 bytes
/// (stops at the screen's right edge). Mainly for tests and checks.
std::string screen_text(const TextScreen& screen, int x, int y, int length = screen_columns);

// --- copies ----------------------------------------------------------------

/// Copies the cells of `rect` out (gettext). A rectangle reaching past the
/// screen is clipped to it.
ScreenCopy screen_copy_out(const TextScreen& screen, const ScreenRect& rect);

/// Puts copied cells back where they came from (puttext); cursor, window
/// and attribute are not changed.
void screen_copy_in(TextScreen& screen, const ScreenCopy& copy);

/// Rows 1-24, the part of the screen the editor's boxes save and restore.
ScreenCopy screen_save_rows(const TextScreen& screen);
