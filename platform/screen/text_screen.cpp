// The screen model's rules. The cursor is kept in screen coordinates and
// always inside the window, except that a window change puts it at the new
// window's corner.
#include "platform/screen/text_screen.h"

#include <algorithm>

namespace {

bool on_screen(int x, int y) {
  return x >= 1 && x <= screen_columns && y >= 1 && y <= screen_rows;
}

// Cells lie row by row, so (10, 5) is index 4 * 80 + 9 = 329. Nothing is checked here: callers
// pass a position already known to be on the screen.
ScreenCell& cell_at(TextScreen& screen, int x, int y) {
  const int index = (y - 1) * screen_columns + (x - 1);
  return screen.cells[static_cast<std::size_t>(index)];
}

void blank_row_part(TextScreen& screen, int y, int from_x, int to_x) {
  for (int x = from_x; x <= to_x; ++x) cell_at(screen, x, y) = ScreenCell{' ', screen.attr};
}

// Down one row inside the window, scrolling at its last row.
void line_feed(TextScreen& screen) {
  if (screen.cursor_y < screen.window.bottom) {
    ++screen.cursor_y;
  } else {
    screen_scroll_up(screen);
  }
}

}  // namespace

bool screen_set_window(TextScreen& screen, const ScreenRect& rect) {
  // With both corners on the screen and in order, every cell between them is too. The window loops
  // and screen_put_char rely on this when they call cell_at unchecked.
  if (!on_screen(rect.left, rect.top) || !on_screen(rect.right, rect.bottom)) return false;
  if (rect.left > rect.right || rect.top > rect.bottom) return false;
  screen.window = rect;
  screen.cursor_x = rect.left;
  screen.cursor_y = rect.top;
  return true;
}

void screen_goto(TextScreen& screen, int x, int y) {
  const ScreenRect& w = screen.window;
  // In a window {40, 12, 50, 14}, (11, 3) becomes (50, 14), the last cell; x = 12 would give 51,
  // past the right edge, and is ignored.
  int sx = w.left + x - 1;
  int sy = w.top + y - 1;
  if (x < 1 || y < 1 || sx > w.right || sy > w.bottom) return;
  screen.cursor_x = sx;
  screen.cursor_y = sy;
}

int screen_where_x(const TextScreen& screen) {
  return screen.cursor_x - screen.window.left + 1;
}
int screen_where_y(const TextScreen& screen) {
  return screen.cursor_y - screen.window.top + 1;
}

void screen_set_cursor(TextScreen& screen, CursorShape shape) {
  screen.cursor = shape;
}

void screen_set_attr(TextScreen& screen, std::uint8_t attr) {
  screen.attr = attr;
}

void screen_set_text_colour(TextScreen& screen, std::uint8_t colour) {
  // Blink comes from the argument, so a colour without bit 7 also stops blinking: attribute 0xB0
  // with colour 0x0E becomes 0x3E.
  screen.attr = static_cast<std::uint8_t>((screen.attr & 0x70) | (colour & 0x8F));
}

void screen_set_background(TextScreen& screen, std::uint8_t colour) {
  screen.attr = static_cast<std::uint8_t>((screen.attr & 0x8F) | ((colour & 0x07) << 4));
}

void screen_put_char(TextScreen& screen, std::uint8_t ch) {
  const ScreenRect& w = screen.window;
  switch (ch) {
    case '\n':
      line_feed(screen);
      return;
    case '\r':
      screen.cursor_x = w.left;
      return;
    case '\b':
      // Only the cursor moves; the character it steps back onto stays until overwritten.
      if (screen.cursor_x > w.left) --screen.cursor_x;
      return;
    case '\a':
      ++screen.bells;
      return;
    default:
      break;
  }
  // The cell is written before any scroll, so a character put in the bottom-right cell moves up
  // with its row. In a one-row window that scroll blanks it at once.
  cell_at(screen, screen.cursor_x, screen.cursor_y) = ScreenCell{ch, screen.attr};
  // The wrap happens as soon as the last column is written, not at the next
  // character: a write into the window's bottom-right cell scrolls at once.
  if (screen.cursor_x < w.right) {
    ++screen.cursor_x;
  } else {
    screen.cursor_x = w.left;
    line_feed(screen);
  }
}

void screen_write(TextScreen& screen, std::string_view cp437) {
  for (char c : cp437) screen_put_char(screen, static_cast<unsigned char>(c));
}

void screen_clear_window(TextScreen& screen) {
  const ScreenRect& w = screen.window;
  for (int y = w.top; y <= w.bottom; ++y) blank_row_part(screen, y, w.left, w.right);
  screen.cursor_x = w.left;
  screen.cursor_y = w.top;
}

void screen_clear_to_end_of_row(TextScreen& screen) {
  blank_row_part(screen, screen.cursor_y, screen.cursor_x, screen.window.right);
}

void screen_scroll_up(TextScreen& screen) {
  const ScreenRect& w = screen.window;
  // Going from the top down, each row is read before it is overwritten; the other way would spread
  // the bottom row over the whole window. A one-row window skips the loop and is just blanked.
  for (int y = w.top; y < w.bottom; ++y) {
    for (int x = w.left; x <= w.right; ++x) cell_at(screen, x, y) = cell_at(screen, x, y + 1);
  }
  blank_row_part(screen, w.bottom, w.left, w.right);
}

ScreenCell screen_cell(const TextScreen& screen, int x, int y) {
  // This blank has the default attribute 0x07, whatever the screen's current one is.
  if (!on_screen(x, y)) return ScreenCell{};
  const int index = (y - 1) * screen_columns + (x - 1);
  return screen.cells[static_cast<std::size_t>(index)];
}

void screen_put_cell(TextScreen& screen, int x, int y, ScreenCell cell) {
  if (on_screen(x, y)) cell_at(screen, x, y) = cell;
}

std::string screen_text(const TextScreen& screen, int x, int y, int length) {
  std::string text;
  if (!on_screen(x, y)) return text;
  // From x = 75 with length 10 the end is min(80, 84) = 80, giving six characters; a length of 0
  // gives an empty string.
  int end = std::min(screen_columns, x + length - 1);
  for (int cx = x; cx <= end; ++cx)
    text.push_back(static_cast<char>(screen_cell(screen, cx, y).ch));
  return text;
}

ScreenCopy screen_copy_out(const TextScreen& screen, const ScreenRect& rect) {
  ScreenCopy copy;
  // A rectangle wholly off the screen clips to an inverted one: columns 81 to 90 become left 81,
  // right 80. The loops then copy nothing, and screen_copy_in returns early on the zero width.
  copy.rect = ScreenRect{std::max(rect.left, 1), std::max(rect.top, 1),
                         std::min(rect.right, screen_columns), std::min(rect.bottom, screen_rows)};
  for (int y = copy.rect.top; y <= copy.rect.bottom; ++y) {
    for (int x = copy.rect.left; x <= copy.rect.right; ++x) {
      copy.cells.push_back(screen_cell(screen, x, y));
    }
  }
  return copy;
}

void screen_copy_in(TextScreen& screen, const ScreenCopy& copy) {
  const ScreenRect& r = copy.rect;
  int width = r.right - r.left + 1;
  if (width <= 0 || r.bottom < r.top) return;
  // The loop below indexes the cells without a check, so their number must match the rectangle
  // exactly.
  std::size_t expected =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(r.bottom - r.top + 1);
  if (copy.cells.size() != expected) return;  // not a copy this model made
  std::size_t i = 0;
  for (int y = r.top; y <= r.bottom; ++y) {
    // The index advances even when screen_put_cell drops an off-screen position, which keeps the
    // later cells in their places.
    for (int x = r.left; x <= r.right; ++x) screen_put_cell(screen, x, y, copy.cells[i++]);
  }
}

ScreenCopy screen_save_rows(const TextScreen& screen) {
  return screen_copy_out(screen, ScreenRect{1, 1, screen_columns, screen_rows - 1});
}
