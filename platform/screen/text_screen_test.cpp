/*
 * Tests the screen model by calling its functions on a fresh TextScreen and comparing cells,
 * cursor, attribute and bell count with worked-out values. Tests of scrolling, clearing and
 * copying start from a patterned screen and keep a copy of it, so they can also show that cells
 * outside the affected area did not change. Positions passed to screen_goto count from the
 * window's corner, while cell reads use screen coordinates, so many expected values carry the
 * window's offset.
 */
#include "platform/screen/text_screen.h"

#include <gtest/gtest.h>

namespace {

// Twenty rows high: window row 1 is screen row 4 and window row 20 is screen row 23.
const ScreenRect body{1, 4, 80, 23};

// A screen with every cell holding a distinct character, so that a scroll or
// copy that takes the wrong cell shows.
TextScreen patterned() {
  TextScreen s;
  for (int y = 1; y <= screen_rows; ++y) {
    for (int x = 1; x <= screen_columns; ++x) {
      // The letter moves on by one for each step right or down. The attribute holds the row
      // number, so a cell taken from another row differs even where the letters agree.
      screen_put_cell(
          s, x, y,
          ScreenCell{static_cast<std::uint8_t>('A' + (x + y) % 26), static_cast<std::uint8_t>(y)});
    }
  }
  return s;
}

TEST(TextScreen, ControlCodesMoveTheCursorInsideTheWindow) {
  struct Case {
    const char* name;
    ScreenRect window;
    int x, y;  // window-relative start
    const char* text;
    int want_x, want_y;  // window-relative
  };
  // In the line break case "ab" takes the cursor from column 9 to 11, the line feed keeps 11, the
  // return goes to 1 and "c" leaves it at 2. In the narrow window, ten columns wide, "b" fills
  // column 10 and wraps to row 3, and "c" then ends at column 2.
  const Case cases[] = {
      {"line feed keeps the column", body, 5, 2, "\n", 5, 3},
      {"carriage return to the window's first column", {11, 5, 40, 10}, 7, 3, "\r", 1, 3},
      {"the usual line break", body, 9, 1, "ab\n\rc", 2, 2},
      {"backspace one left", body, 5, 1, "\b\b", 3, 1},
      {"backspace stops at the window's edge", {11, 5, 40, 10}, 2, 1, "\b\b\b", 1, 1},
      {"bell moves nothing", body, 4, 4, "\a", 4, 4},
      {"writing the last column wraps at once", body, 79, 1, "xy", 1, 2},
      {"wrap inside a narrow window", {11, 5, 20, 10}, 9, 2, "abc", 2, 3},
      {"line feed on the last row stays there", body, 3, 20, "\n", 3, 20},
  };
  for (const Case& c : cases) {
    TextScreen s;
    ASSERT_TRUE(screen_set_window(s, c.window)) << c.name;
    screen_goto(s, c.x, c.y);
    screen_write(s, c.text);
    EXPECT_EQ(screen_where_x(s), c.want_x) << c.name;
    EXPECT_EQ(screen_where_y(s), c.want_y) << c.name;
  }
}

TEST(TextScreen, CharactersLandInTheCurrentAttributeAndControlCodesShowGlyphs) {
  TextScreen s;
  screen_set_attr(s, 0x1E);
  screen_goto(s, 3, 2);
  // Code 1 and the tab take one cell each like the letters, so five bytes fill columns 3 to 7.
  screen_write(s, "a\001\315\tb");
  EXPECT_EQ(screen_text(s, 3, 2, 5), "a\001\315\tb");
  for (int x = 3; x <= 7; ++x) EXPECT_EQ(screen_cell(s, x, 2).attr, 0x1E) << x;
  // The tab did not skip ahead, and the cell after the text still has its default attribute.
  EXPECT_EQ(screen_cell(s, 8, 2), ScreenCell{});
  screen_write(s, "\a\a");
  EXPECT_EQ(s.bells, 2);
}

TEST(TextScreen, ScrollMovesOnlyTheWindowAndBlanksInTheCurrentAttribute) {
  TextScreen s = patterned();
  const TextScreen before = s;
  ASSERT_TRUE(screen_set_window(s, {11, 5, 20, 8}));
  screen_set_attr(s, 0x47);
  // Window row 4 is screen row 8, the window's last, so the line feed has to scroll.
  screen_goto(s, 1, 4);
  screen_write(s, "\n");
  for (int y = 1; y <= screen_rows; ++y) {
    for (int x = 1; x <= screen_columns; ++x) {
      ScreenCell want = screen_cell(before, x, y);
      // Screen rows 5 to 7 take the row below them and row 8 is blanked; the expected cells come
      // from the saved screen, which the scroll can't have altered.
      if (x >= 11 && x <= 20 && y >= 5 && y <= 7) want = screen_cell(before, x, y + 1);
      if (x >= 11 && x <= 20 && y == 8) want = ScreenCell{' ', 0x47};
      ASSERT_EQ(screen_cell(s, x, y), want) << x << "," << y;
    }
  }
}

// The editor's key bar is 79 characters long for this reason: the 80th
// character on the window's last row would scroll it.
TEST(TextScreen, WritingTheWindowsLastCellScrolls) {
  for (int length : {79, 80}) {
    TextScreen s;
    ASSERT_TRUE(screen_set_window(s, {1, 1, 80, 24}));
    screen_goto(s, 1, 23);
    screen_write(s, "above");
    screen_goto(s, 1, 24);
    screen_write(s, std::string(length, '#'));
    // With 79 characters the cursor waits on column 80 and nothing moves. The 80th wraps it to
    // column 1 and scrolls, which lifts "above" from row 23 to row 22 and leaves row 24 blank.
    bool scrolled = length == 80;
    EXPECT_EQ(screen_text(s, 1, 22, 5), scrolled ? "above" : "     ") << length;
    EXPECT_EQ(screen_text(s, 1, 24, 1), scrolled ? " " : "#") << length;
    EXPECT_EQ(screen_where_y(s), 24) << length;
    EXPECT_EQ(screen_where_x(s), scrolled ? 1 : 80) << length;
  }
}

TEST(TextScreen, WindowAndGotoRules) {
  TextScreen s;
  // Refused in turn for a left edge of 0, a right edge of 81, and a left edge beyond the right
  // one.
  EXPECT_FALSE(screen_set_window(s, {0, 1, 80, 25}));
  EXPECT_FALSE(screen_set_window(s, {1, 1, 81, 25}));
  EXPECT_FALSE(screen_set_window(s, {10, 5, 9, 6}));
  EXPECT_EQ(s.window, ScreenRect{});

  // This position lies inside the next window too, so the checks show that the cursor goes to the
  // corner even when it could have stayed.
  screen_goto(s, 30, 10);
  ASSERT_TRUE(screen_set_window(s, body));
  EXPECT_EQ(s.cursor_x, 1);
  EXPECT_EQ(s.cursor_y, 4);  // the window's corner

  screen_goto(s, 80, 20);
  EXPECT_EQ(s.cursor_x, 80);
  EXPECT_EQ(s.cursor_y, 23);
  // Each pair has one coordinate outside the window and the other valid, so a bad value in either
  // must stop the whole move. The cursor stays at (80, 20) from the call above.
  for (auto [x, y] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 21}}) {
    screen_goto(s, x, y);
    EXPECT_EQ(screen_where_x(s), 80) << x << "," << y;
    EXPECT_EQ(screen_where_y(s), 20) << x << "," << y;
  }
}

TEST(TextScreen, TextColourAndBackgroundKeepEachOther) {
  TextScreen s;
  screen_set_background(s, pc_cyan);
  screen_set_text_colour(s, pc_yellow);
  // Background 3 in bits 4-6 gives 0x30, and text colour 14 in the low bits gives 0x0E.
  EXPECT_EQ(s.attr, 0x3E);
  screen_set_text_colour(s, pc_blink + pc_light_red);  // blinking light red, 140
  EXPECT_EQ(s.attr, 0xBC);
  screen_set_background(s, pc_blue);
  EXPECT_EQ(s.attr, 0x9C);                 // blink kept
  // Colour 8 is cut to 0, so the background turns black while blink and text colour, together
  // 0x8C, remain.
  screen_set_background(s, pc_dark_grey);  // only 0-7 exist as backgrounds
  EXPECT_EQ(s.attr, 0x8C);
}

TEST(TextScreen, ClearsTouchOnlyTheWindowOrTheRowsRest) {
  TextScreen s = patterned();
  const TextScreen before = s;
  ASSERT_TRUE(screen_set_window(s, {11, 5, 20, 8}));
  screen_set_attr(s, 0x10);
  screen_goto(s, 4, 2);
  screen_clear_to_end_of_row(s);
  EXPECT_EQ(screen_where_x(s), 4);
  // Window position (4, 2) is screen (14, 6). Columns 11 to 13 keep their text, the seven cells
  // from 14 to 20 are blanked, and 21 and 22 lie beyond the window.
  EXPECT_EQ(screen_text(s, 11, 6, 12),
            screen_text(before, 11, 6, 3) + "       " + screen_text(before, 21, 6, 2));
  EXPECT_EQ(screen_cell(s, 20, 6), (ScreenCell{' ', 0x10}));

  screen_goto(s, 5, 3);
  screen_clear_window(s);
  EXPECT_EQ(screen_where_x(s), 1);
  EXPECT_EQ(screen_where_y(s), 1);
  for (int y = 1; y <= screen_rows; ++y) {
    for (int x = 1; x <= screen_columns; ++x) {
      bool inside = x >= 11 && x <= 20 && y >= 5 && y <= 8;
      ScreenCell want = inside ? ScreenCell{' ', 0x10} : screen_cell(before, x, y);
      ASSERT_EQ(screen_cell(s, x, y), want) << x << "," << y;
    }
  }
}

TEST(TextScreen, SavedRowsComeBackExactlyAndLeaveCursorAndRow25Alone) {
  TextScreen s = patterned();
  const TextScreen before = s;
  ScreenCopy copy = screen_save_rows(s);
  EXPECT_EQ(copy.rect, (ScreenRect{1, 1, 80, 24}));
  EXPECT_EQ(copy.cells.size(), 80u * 24u);

  // The window covers row 25 as well, so the clear reaches a row the copy does not hold; that row
  // must still show 0x4F after the restore.
  ASSERT_TRUE(screen_set_window(s, {1, 1, 80, 25}));
  screen_set_attr(s, 0x4F);
  screen_clear_window(s);
  screen_goto(s, 12, 9);
  screen_copy_in(s, copy);

  for (int y = 1; y <= 24; ++y) {
    for (int x = 1; x <= screen_columns; ++x) {
      ASSERT_EQ(screen_cell(s, x, y), screen_cell(before, x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(screen_cell(s, 1, 25), (ScreenCell{' ', 0x4F}));
  EXPECT_EQ(s.cursor_x, 12);
  EXPECT_EQ(s.cursor_y, 9);
  EXPECT_EQ(s.attr, 0x4F);
}

TEST(TextScreen, RectangleCopiesAreClippedAndPutBackInPlace) {
  TextScreen s = patterned();
  const TextScreen before = s;
  ScreenCopy copy = screen_copy_out(s, {78, 24, 85, 30});
  // Clipping leaves columns 78 to 80 on rows 24 and 25, three by two, hence six cells. Index 3 is
  // then the first cell of the second row.
  EXPECT_EQ(copy.rect, (ScreenRect{78, 24, 80, 25}));
  EXPECT_EQ(copy.cells.size(), 6u);
  EXPECT_EQ(copy.cells[3], screen_cell(before, 78, 25));

  screen_clear_window(s);
  screen_copy_in(s, copy);
  EXPECT_EQ(screen_cell(s, 79, 24), screen_cell(before, 79, 24));
  EXPECT_EQ(screen_cell(s, 80, 25), screen_cell(before, 80, 25));
  EXPECT_EQ(screen_cell(s, 77, 24), ScreenCell{});

  ScreenCopy damaged = copy;
  // Five cells against an expected six make screen_copy_in return before it writes anything, so
  // the cleared screen stays blank.
  damaged.cells.pop_back();  // a copy whose size does not fit its rectangle
  screen_clear_window(s);
  screen_copy_in(s, damaged);
  EXPECT_EQ(screen_cell(s, 79, 24), ScreenCell{});
}

// A box shadow rewrites cells with the character they already show.
TEST(TextScreen, ReadBackAndRewriteKeepsTheCharacter) {
  TextScreen s;
  screen_goto(s, 10, 10);
  screen_set_attr(s, 0x1F);
  screen_write(s, "\272");
  ScreenCell c = screen_cell(s, 10, 10);
  // Octal 272 is 0xBA; the byte must come back unsigned and unchanged for the rewrite to show the
  // same glyph.
  EXPECT_EQ(c, (ScreenCell{0xBA, 0x1F}));
  screen_put_cell(s, 10, 10, ScreenCell{c.ch, pc_dark_grey});
  EXPECT_EQ(screen_cell(s, 10, 10), (ScreenCell{0xBA, 0x08}));
  EXPECT_EQ(s.cursor_x, 11);  // cell writes leave the cursor alone

  screen_put_cell(s, 0, 10, ScreenCell{'x', 1});  // outside: nothing happens
  screen_put_cell(s, 81, 26, ScreenCell{'x', 1});
  EXPECT_EQ(screen_cell(s, 0, 10), ScreenCell{});
  // The default length of 80 is cut at the right edge, which leaves the two cells of columns 79
  // and 80.
  EXPECT_EQ(screen_text(s, 79, 1), "  ");
}

}  // namespace
