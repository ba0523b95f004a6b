#include "maint/maint.h"

namespace {

// "TALLYBOX" in letters three rows high, drawn with the double box lines.
constexpr const char* banner_rows[3] = {
    "\311\313\273 \311\315\273 \313   \313   \313 \313 \311\273  \311\315\273 \273 \311",
    " \272  \314\315\271 \272   \272   \310\313\274 \314\312\273 \272 \272  \316 ",
    " \312  \312 \312 \312\315\274 \312\315\274  \312  \310\315\274 \310\315\274 \274 \310",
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
  console_write(console, std::string(70, '\315') + " V2.00 " + std::string(2, '\315'));
}
