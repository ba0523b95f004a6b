/*
 * Paints the fixed rows around the body window and ends the run. draw_key_bar widens the window to
 * reach row 24 and sets body_window again last, while draw_header leaves the full screen and a
 * cyan background selected, so a window must be set before body drawing. Keys come through
 * read_editor_key, which turns a lost keyboard into editor_exit; screens then find ended() true
 * and unwind.
 */
#include "editor/frame.h"

#include "editor/boxes.h"
#include "editor/screen_text.h"

namespace {

// Key bar segments: key names in light red, their descriptions in black.
// Every bar is 79 columns, so that writing it never wraps into row 25.
constexpr const char* browse_segments[] = {
    "    F1-", "HELP  ", "F2-",    "SEARCH  ", "F10-",   "EXIT  ", "ENTER-",
    "EDIT  ",  "PGUP-",  "PREV  ", "PGDN-",    "NEXT  ", "INS-",   "NEW    ",
};
constexpr const char* edit_segments[] = {
    " F1-",     "HELP   ", "ENTER-",  "EDIT   ", "F10-",      "EXIT   ", "F9-",
    "ABORT   ", "F10-",    "SAVE   ", "UP-",     "UP ONE   ", "DOWN-",   "NEXT ",
};

constexpr const char* new_bar =
    "                     Editor in NEW RECORD INPUT mode                           ";

// Row 1 after the program's name: the maker's notice fills the band.
constexpr const char* header_title = " TallyEdit V2.00 - ";
constexpr const char* header_text = "Tallybox format Voting Booth Record Editor";
constexpr const char* header_notice = " (C) Tallybox Team";
constexpr const char* header_row2 =
    " Browse, edit and add the questions of a Tallybox voting booth file";

// Names and descriptions alternate, so the index picks the colour: "F2-" at 2 is light red,
// "SEARCH  " at 3 is black. A segment added without its partner would swap the colours of those
// after it. The background is the caller's.
template <std::size_t N>
void write_segments(TextScreen& screen, const char* const (&segments)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    write_in(screen, i % 2 == 0 ? pc_light_red : pc_black, segments[i]);
}

}  // namespace

void draw_header(Editor& editor) {
  TextScreen& screen = editor.screen();
  // frame_window would leave out the row below the key bar.
  screen_set_window(screen, ScreenRect{1, 1, screen_columns, screen_rows});
  screen_set_attr(screen, default_attribute);
  screen_clear_window(screen);
  screen_set_background(screen, pc_cyan);
  write_in(screen, pc_yellow, header_title);
  write_in(screen, pc_white, header_text);
  write_in(screen, pc_white, header_notice);
  screen_clear_to_end_of_row(screen);
  screen_goto(screen, 1, 2);
  write_in(screen, pc_black, header_row2);
  screen_clear_to_end_of_row(screen);
}

void draw_key_bar(Editor& editor, KeyBarMode mode) {
  TextScreen& screen = editor.screen();
  screen_set_window(screen, frame_window);
  screen_goto(screen, 1, 24);
  screen_set_background(screen, pc_cyan);
  switch (mode) {
    case KEYBAR_BROWSE:
      write_segments(screen, browse_segments);
      break;
    case KEYBAR_EDIT:
      write_segments(screen, edit_segments);
      break;
    case KEYBAR_NEW:
      write_in(screen, pc_light_red, new_bar);
      break;
  }
  set_colours(screen, pc_black, pc_white);
  screen_set_window(screen, body_window);
}

// exit_code is set last and overwrites an earlier one. Nothing here stops the caller, which must
// test ended() and return.
void editor_exit(Editor& editor, int code) {
  editor.booth_file.reset();
  TextScreen& screen = editor.screen();
  screen_set_window(screen, frame_window);
  screen_clear_window(screen);
  set_colours(screen, pc_black, pc_white);
  screen_write(screen, " ");
  cursor_on(editor);
  editor.console.present();
  editor.exit_code = code;
}

// Once the editor has ended the console is not touched again, so a loop that reads until nullopt
// stops both after an exit and on lost input.
std::optional<PcKey> read_editor_key(Editor& editor) {
  if (editor.ended()) return std::nullopt;
  std::optional<PcKey> key = console_read_key(editor.console);
  if (!key) editor_exit(editor, exit_broken_off);
  return key;
}

bool wait_any_key(Editor& editor) {
  return read_editor_key(editor).has_value();
}
