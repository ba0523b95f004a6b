/*
 * Writes one of two fixed key lists into the body window and holds it there until a key is
 * pressed. Text runs on from the cursor, each piece beginning with its own line breaks, so title,
 * entries and closing prompt must be written in that order. Nothing is cleared or restored here,
 * and an editor that ends during the wait shows only through Editor::ended().
 */
#include "editor/help_pages.h"

#include <string>

#include "editor/screen_text.h"
#include "platform/cp437_glyphs.h"

namespace {

constexpr const char* page1_title = "TallyEdit On-Line Help 1";
constexpr const char* page1_entries[] = {
    "\n\r\n\r  (F1)     - On-line Help.",
    "\n\r\n\r  (F10)    - Exits TallyEdit.",
    "\n\r\n\r  (PGUP)   - Goes up by one entry.",
    "\n\r\n\r  (PGDN)   - Goes Down by one entry.",
    "\n\r\n\r  (Home)   - Brings you to the first entry.",
    "\n\r\n\r  (End)    - Brings you to the last entry.",
    "\n\r\n\r  (INS)    - Create a new record.",
    "\n\r\n\r  (ENTER)  - Modify the current record.",
};

constexpr const char* page2_title = "TallyEdit On-Line Help 2 - Record Edit";
constexpr const char* page2_entries[] = {
    "\n\r\n\r  (F1)       - On-line Help.",
    "\n\r\n\r  (ENTER)    - Modify the line or taggle the value",
    "\n\r\n\r  (Up-Arrow) - Move the highlight bar one line up.",
    "\n\r\n\r  (DN-Arrow) - Move the highlight bar one line down.",
    "\n\r\n\r  (F9)       - Return to record browse screen without screen the changes",
    "\n\r\n\r  (F10)      - Save the change then return to the browse screen",
};

// The title in a double frame that fits it exactly, starting in column 25.
void write_title(TextScreen& screen, const std::string& title) {
  // The 24 blanks put the left edge in column 25. The 24 characters of page 1's title then fill
  // columns 26 to 49, and the right edge stands in column 50.
  const std::string indent(24, ' ');
  const std::string line(title.size(), cp437_char(CP437_D_HLINE));
  screen_write(screen, "\n\r\n\r" + indent + CP437_D_ULCORNER + line + CP437_D_URCORNER);
  screen_write(screen, "\n\r" + indent + CP437_D_VLINE + title + CP437_D_VLINE);
  screen_write(screen, "\n\r" + indent + CP437_D_LLCORNER + line + CP437_D_LRCORNER);
}

// N is deduced from the array, so an entry added to a page is written without a count to update.
template <std::size_t N>
void write_page(TextScreen& screen, const char* title, const char* const (&entries)[N]) {
  screen_set_background(screen, pc_black);
  screen_set_text_colour(screen, pc_light_red);
  write_title(screen, title);
  screen_set_text_colour(screen, pc_white);
  for (const char* entry : entries) screen_write(screen, entry);
}

}  // namespace

void show_help(Editor& editor, int page) {
  TextScreen& screen = editor.screen();
  // Any number other than 1 gives page 2.
  if (page == 1)
    write_page(screen, page1_title, page1_entries);
  else
    write_page(screen, page2_title, page2_entries);
  write_in(screen, pc_yellow, "\n\r " CP437_SQUARE " End of Help, press [AnyKey] to continue");
  wait_any_key(editor);
}
