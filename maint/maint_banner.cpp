/*
 * Draws the heading of the start screen: three rows of box-line letters, each in its own colour,
 * then a grey rule that carries the version. run_tallymaint calls it for a terminal only, just
 * after clearing the screen. It fills four rows and run_tallymaint then sets the console window
 * from 5 on, so a row added here means changing that call too.
 */
#include "maint/maint.h"
#include "platform/cp437_glyphs.h"

namespace {

// "TALLYBOX" in letters three rows high, drawn with the double box lines.
constexpr const char* banner_rows[3] = {
    CP437_D_ULCORNER CP437_D_TTEE CP437_D_URCORNER
    " " CP437_D_ULCORNER CP437_D_HLINE CP437_D_URCORNER " " CP437_D_TTEE "   " CP437_D_TTEE
    "   " CP437_D_TTEE " " CP437_D_TTEE " " CP437_D_ULCORNER CP437_D_URCORNER
    "  " CP437_D_ULCORNER CP437_D_HLINE CP437_D_URCORNER " " CP437_D_URCORNER " " CP437_D_ULCORNER,
    " " CP437_D_VLINE "  " CP437_D_LTEE CP437_D_HLINE CP437_D_RTEE " " CP437_D_VLINE
    "   " CP437_D_VLINE "   " CP437_D_LLCORNER CP437_D_TTEE CP437_D_LRCORNER
    " " CP437_D_LTEE CP437_D_BTEE CP437_D_URCORNER " " CP437_D_VLINE " " CP437_D_VLINE
    "  " CP437_D_PLUS " ",
    " " CP437_D_BTEE "  " CP437_D_BTEE " " CP437_D_BTEE
    " " CP437_D_BTEE CP437_D_HLINE CP437_D_LRCORNER " " CP437_D_BTEE CP437_D_HLINE CP437_D_LRCORNER
    "  " CP437_D_BTEE "  " CP437_D_LLCORNER CP437_D_HLINE CP437_D_LRCORNER
    " " CP437_D_LLCORNER CP437_D_HLINE CP437_D_LRCORNER " " CP437_D_LRCORNER " " CP437_D_LLCORNER,
};
constexpr int banner_colours[3] = {pc_blue, pc_white, pc_red};
constexpr const char* banner_indent = "                   ";  // 19 blanks

}  // namespace

void write_maint_banner(ToolConsole& console) {
  for (int row = 0; row < 3; ++row) {
    console_colour(console, banner_colours[row]);
    console_write(console, banner_indent);
    console_write(console, banner_rows[row]);
    if (row == 2) console_write(console, " Maintenance Utility");
    console_write(console, "\n\r\r");
  }
  console_colour(console, pc_dark_grey);
  // 70 + 7 + 2 characters make a rule of 79 columns. No line end follows, because the "Running
  // Under" line written next brings its own.
  console_write(console, std::string(70, cp437_char(CP437_D_HLINE)) + " V2.00 " +
                             std::string(2, cp437_char(CP437_D_HLINE)));
}
