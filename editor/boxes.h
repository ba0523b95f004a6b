// Screen furniture shared by the editor's screens: the cursor's two states,
// screen copies, framed boxes with their shadow, the end-of-file notices and
// the Invalid Key box. None of it touches the booth file.
#pragma once

#include <string>
#include <string_view>

#include "editor/editor.h"

void cursor_on(Editor& editor);   // the underline cursor
void cursor_off(Editor& editor);  // no cursor

/// A copy of screen rows 1-24, to be put back unchanged.
ScreenCopy save_screen(Editor& editor);
void restore_screen(Editor& editor, const ScreenCopy& copy);

/// Turns the cells right of and below a box dark grey on black, keeping their
/// characters. Body coordinates; `width` is the box's width and `height` its
/// number of rows minus 1.
void draw_shadow(Editor& editor, int left, int top, int width, int height);

/// Draws a frame in light cyan on black at body (left, top): `top_row` as its
/// first row (corners included, `width` columns), `inner_rows` rows of blanks
/// between double bars, the bottom row, and the shadow.
void draw_frame(Editor& editor, int left, int top, int width, int inner_rows,
                std::string_view top_row);

/// The plain top row of a frame: corner, width - 2 double lines, corner.
std::string frame_top(int width);

/// A notice in blinking light red in a 5-row frame at body (left, 8), with
/// "Press A Key" on its bottom row; waits for a key and puts the screen back.
void notice_box(Editor& editor, std::string_view text, int left, int width);

/// The two notices at the ends of the file.
void notice_at_end(Editor& editor);
void notice_at_beginning(Editor& editor);

/// "Invalid Key" for half a second, then the screen as it was. A key typed
/// meanwhile stays for the caller. The cursor position is the caller's.
void invalid_key_box(Editor& editor);
