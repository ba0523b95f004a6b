#include "platform/screen/terminal_colours.h"

int pc_to_ansi_colour(int pc_colour) {
  // black, blue, green, cyan, red, magenta, brown (ANSI yellow), light grey
  static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ansi[pc_colour & 7];
}

TerminalColours terminal_colours_for(std::uint8_t attr, int colours, bool bright_backgrounds) {
  TerminalColours out;
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  bool bit7 = (attr & 0x80) != 0;
  bool bright_bg = bright_backgrounds && bit7;
  out.blink = bit7 && !bright_backgrounds;
  bool sixteen = colours >= 16;
  out.fg = pc_to_ansi_colour(fg) + (fg >= 8 && sixteen ? 8 : 0);
  out.bold = fg >= 8 && !sixteen;
  // Without 16 colours there is no bright background to show.
  out.bg = pc_to_ansi_colour(bg) + (bright_bg && sixteen ? 8 : 0);
  return out;
}
