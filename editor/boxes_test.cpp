/*
 * Checks the boxes and help pages cell by cell on a console fed from a script. The box tests fill
 * the screen with a pattern, keep a copy, run the box, and then look at two moments: the snapshot
 * taken at the box's first wait, while it is still up, and the final screen, which must equal the
 * copy. Keys left in the script show how much input a box took.
 */
#include "editor/boxes.h"

#include "editor/help_pages.h"
#include "editor/testing/editor_fixtures.h"

namespace {

using namespace editor_test;

// Every cell of rows 1-24 different from its neighbours, so a cell put back
// in the wrong place or with the wrong colour shows.
void fill_pattern(TextScreen& screen) {
  // One step right moves the character by 3 and the colour by 1, one step down by 1 and 5. Cell
  // (1,1) gets '%' with attribute 6, cell (2,1) gets '(' with attribute 7.
  for (int y = 1; y <= 24; ++y)
    for (int x = 1; x <= 80; ++x)
      screen_put_cell(screen, x, y,
                      ScreenCell{static_cast<std::uint8_t>('!' + (x * 3 + y) % 90),
                                 static_cast<std::uint8_t>((x + y * 5) % 256)});
  // The window is set because boxes are placed in body rows, as in the running editor; the fill
  // above used screen rows.
  screen_set_window(screen, body_window);
}

// Compares characters and colours alike. Row 25 is left out because a saved screen holds rows 1 to
// 24 only.
bool same_rows_1_to_24(const TextScreen& a, const TextScreen& b) {
  for (int y = 1; y <= 24; ++y)
    for (int x = 1; x <= 80; ++x)
      if (!(screen_cell(a, x, y) == screen_cell(b, x, y))) return false;
  return true;
}

// Checks a box's shadow: the right column and the bottom row beyond the
// frame turned dark grey on black with their characters kept, and their
// neighbours untouched.
void expect_shadow(const TextScreen& before, const TextScreen& shown, int left, int top, int width,
                   int height) {
  // Adding 3 turns a body row into a screen row, so body row 8 is read from screen row 11.
  auto shadowed = [&](int x, int y) {
    ScreenCell was = screen_cell(before, x, y + 3);
    ScreenCell now = screen_cell(shown, x, y + 3);
    return now.ch == was.ch && now.attr == pc_dark_grey;
  };
  auto untouched = [&](int x, int y) {
    return screen_cell(before, x, y + 3) == screen_cell(shown, x, y + 3);
  };
  for (int y = top + 1; y <= top + height + 1; ++y) EXPECT_TRUE(shadowed(left + width, y)) << y;
  for (int x = left + 2; x <= left + width - 1; ++x)
    EXPECT_TRUE(shadowed(x, top + height + 1)) << x;
  // Four cells that just miss the shadow: beside the frame's top row, one column right of the
  // strip, one column left of where the bottom strip begins, and one row below the corner. A
  // shadow one cell too long or too wide changes one of them.
  EXPECT_TRUE(untouched(left + width, top));
  EXPECT_TRUE(untouched(left + width + 1, top + 1));
  EXPECT_TRUE(untouched(left + 1, top + height + 1));
  EXPECT_TRUE(untouched(left + width, top + height + 2));
}

TEST(Boxes, InvalidKeyBoxShowsItsFrameAndShadowThenPutsEverythingBack) {
  Session s;
  fill_pattern(s.editor.screen());
  const TextScreen before = s.editor.screen();
  // The key is queued before the box opens, so a box that read keys instead of pausing would
  // swallow it.
  add_script(s.console, "x");
  invalid_key_box(s.editor);

  ASSERT_EQ(s.console.waits.size(), 1u);
  EXPECT_EQ(s.console.waits[0].kind, FakeConsole::Wait::pause);
  EXPECT_EQ(s.console.waits[0].milliseconds, 500);
  EXPECT_EQ(s.console.keys_left(), 1u) << "a key typed meanwhile stays";
  const TextScreen& shown = s.snapshots[0];
  EXPECT_EQ(body_text(shown, 32, 8, 17), "\311" + std::string(15, '\315') + "\273");
  EXPECT_EQ(body_text(shown, 32, 10, 17), "\272  Invalid Key  \272");
  EXPECT_EQ(body_text(shown, 32, 12, 17), "\310" + std::string(15, '\315') + "\274");
  EXPECT_EQ(body_attr(shown, 32, 8), attr(pc_black, pc_light_cyan));
  EXPECT_EQ(body_attr(shown, 35, 10), attr(pc_black, pc_white));
  // Column 49 of rows 9-13 and row 13 from column 34 to 48.
  expect_shadow(before, shown, 32, 8, 17, 4);
  EXPECT_TRUE(same_rows_1_to_24(before, s.editor.screen()));
}

TEST(Boxes, NoticesTakeAWholeKeyAndPutBackWhatTheyCovered) {
  struct NoticeCase {
    void (*show)(Editor&);
    const char* text;
    int left, width;
  };
  const NoticeCase cases[] = {{notice_at_end, "Already At The End", 29, 22},
                              {notice_at_beginning, "Already At Beginning", 28, 24}};
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE(c.text);
    Session s;
    fill_pattern(s.editor.screen());
    const TextScreen before = s.editor.screen();
    // PgDn arrives as two codes. If the box took only the first, the second would be read next as
    // a plain letter Q.
    add_script(s.console, "{pgdn}x");
    c.show(s.editor);
    EXPECT_EQ(s.console.keys_left(), 1u) << "both codes of PgDn are taken, x stays";
    const TextScreen& shown = s.snapshots[0];
    std::string text = c.text;
    EXPECT_EQ(body_text(shown, c.left + 2, 10, static_cast<int>(text.size())), text);
    EXPECT_EQ(body_attr(shown, c.left + 2, 10), attr(pc_black, pc_light_red) | pc_blink);
    // The left corner, five bars, the 11 letters and the right corner take 18 columns; bars fill
    // the rest, 4 in the box of 22 and 6 in the box of 24.
    EXPECT_EQ(body_text(shown, c.left, 12, c.width),
              "\310\315\315\315\315\315Press A Key" + std::string(c.width - 18, '\315') + "\274");
    EXPECT_EQ(body_attr(shown, c.left + 6, 12), attr(pc_black, pc_white));
    expect_shadow(before, shown, c.left, 8, c.width, 4);
    EXPECT_TRUE(same_rows_1_to_24(before, s.editor.screen()));
  }
}

TEST(Boxes, HelpPagesFitTheirTitlesAndTheBodyWindow) {
  struct HelpCase {
    int page;
    int frame_row;   // body row of the frame's top at the end
    int yellow_row;  // body row of the closing line
    int frame_width;
  };
  // Page 1's width of 26 is its 24-letter title plus the two side bars.
  for (const HelpCase& c : {HelpCase{1, 1, 20, 26}, HelpCase{2, 3, 18, 40}}) {
    SCOPED_TRACE(c.page);
    Session s;
    screen_set_window(s.editor.screen(), body_window);
    screen_clear_window(s.editor.screen());
    add_script(s.console, "{f1}x");
    show_help(s.editor, c.page);
    EXPECT_EQ(s.console.keys_left(), 1u);
    const TextScreen& shown = s.editor.screen();
    std::string top = body_row(shown, c.frame_row);
    EXPECT_EQ(top, std::string(24, ' ') + "\311" + std::string(c.frame_width - 2, '\315') + "\273");
    EXPECT_EQ(body_attr(shown, 25, c.frame_row), attr(pc_black, pc_light_red));
    EXPECT_EQ(body_row(shown, c.yellow_row), " \376 End of Help, press [AnyKey] to continue");
    EXPECT_EQ(body_attr(shown, 2, c.yellow_row), attr(pc_black, pc_yellow));
  }
  // Page 1 again, this time left by a plain key, to check the title inside the frame and one line
  // of the help text with its colour.
  Session s;
  screen_set_window(s.editor.screen(), body_window);
  screen_clear_window(s.editor.screen());
  add_script(s.console, "x");
  show_help(s.editor, 1);
  EXPECT_EQ(body_row(s.editor.screen(), 2),
            std::string(24, ' ') + "\272TallyEdit On-Line Help 1\272");
  EXPECT_EQ(body_row(s.editor.screen(), 19), "  (ENTER)  - Modify the current record.");
  EXPECT_EQ(body_attr(s.editor.screen(), 3, 19), attr(pc_black, pc_white));
}

}  // namespace
