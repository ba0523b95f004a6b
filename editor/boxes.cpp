/*
 * Draws framed, shadowed boxes over the editor's screen and takes them away again. A notice copies
 * the screen, draws its frame and text, waits for a key or a short pause, then puts the copy back.
 * The copy must be taken before the frame is drawn, since the shadow recolours cells outside the
 * box too.
 */
#include "editor/boxes.h"

#include "editor/screen_text.h"
#include "platform/cp437_glyphs.h"

namespace {

// CP437 double-line frame characters.
constexpr char top_left = cp437_char(CP437_D_ULCORNER);
constexpr char horizontal = cp437_char(CP437_D_HLINE);
constexpr char top_right = cp437_char(CP437_D_URCORNER);
constexpr char vertical = cp437_char(CP437_D_VLINE);
constexpr char bottom_left = cp437_char(CP437_D_LLCORNER);
constexpr char bottom_right = cp437_char(CP437_D_LRCORNER);

constexpr int body_top_row = 4;  // screen row of body row 1

// Boxes that look like notices: a 5-row frame whose top is body row 8.
constexpr int notice_top = 8;

}  // namespace

void cursor_on(Editor& editor) {
  screen_set_cursor(editor.screen(), CursorShape::underline);
}

void cursor_off(Editor& editor) {
  screen_set_cursor(editor.screen(), CursorShape::hidden);
}

ScreenCopy save_screen(Editor& editor) {
  return screen_save_rows(editor.screen());
}

void restore_screen(Editor& editor, const ScreenCopy& copy) {
  screen_copy_in(editor.screen(), copy);
}

void draw_shadow(Editor& editor, int left, int top, int width, int height) {
  TextScreen& screen = editor.screen();
  const std::uint8_t shadow = pc_dark_grey;  // dark grey on black
  screen_set_attr(screen, shadow);
  auto darken = [&](int x, int body_y) {
    // Single cells are addressed by screen row while boxes are placed by body row: body row 9 is 9
    // + 4 - 1 = screen row 12.
    int y = body_y + body_top_row - 1;
    ScreenCell cell = screen_cell(screen, x, y);
    screen_put_cell(screen, x, y, ScreenCell{cell.ch, shadow});
  };
  // The shadow starts one row down and two columns in. A box at left 29, top 8, width 22, height 4
  // darkens column 51 on rows 9 to 13, then row 13 from column 31 to 50.
  for (int y = top + 1; y <= top + height + 1; ++y) darken(left + width, y);
  for (int x = left + 2; x <= left + width - 1; ++x) darken(x, top + height + 1);
}

std::string frame_top(int width) {
  return top_left + repeat(horizontal, width - 2) + top_right;
}

void draw_frame(Editor& editor, int left, int top, int width, int inner_rows,
                std::string_view top_row) {
  TextScreen& screen = editor.screen();
  set_colours(screen, pc_black, pc_light_cyan);
  write_at(screen, left, top, pc_light_cyan, top_row);
  const std::string inner = vertical + repeat(' ', width - 2) + vertical;
  for (int row = 1; row <= inner_rows; ++row)
    write_at(screen, left, top + row, pc_light_cyan, inner);
  write_at(screen, left, top + inner_rows + 1, pc_light_cyan,
           bottom_left + repeat(horizontal, width - 2) + bottom_right);
  // The shadow wants the row count minus 1: three inner rows make a 5-row frame, so it gets 4.
  draw_shadow(editor, left, top, width, inner_rows + 1);
}

void notice_box(Editor& editor, std::string_view text, int left, int width) {
  TextScreen& screen = editor.screen();
  ScreenCopy copy = save_screen(editor);
  draw_frame(editor, left, notice_top, width, 3, frame_top(width));
  screen_set_background(screen, pc_black);
  write_at(screen, left + 2, notice_top + 2, pc_light_red + pc_blink, text);
  // Row notice_top + 4 is the bottom border, so the prompt replaces 11 of its bars and must be
  // written after the frame.
  write_at(screen, left + 6, notice_top + 4, pc_white, "Press A Key");
  if (!wait_any_key(editor)) return;  // the editor has ended: its screen stays clear
  restore_screen(editor, copy);
}

void notice_at_end(Editor& editor) {
  // The width is the text plus a bar and a blank on either side: 18 letters need 22 columns, here
  // 29 to 50.
  notice_box(editor, "Already At The End", 29, 22);
}

void notice_at_beginning(Editor& editor) {
  notice_box(editor, "Already At Beginning", 28, 24);
}

void invalid_key_box(Editor& editor) {
  TextScreen& screen = editor.screen();
  ScreenCopy copy = save_screen(editor);
  draw_frame(editor, 32, notice_top, 17, 3, frame_top(17));
  screen_set_background(screen, pc_black);
  write_at(screen, 35, notice_top + 2, pc_white, "Invalid Key");
  editor.console.pause(500);
  restore_screen(editor, copy);
}
