// How a PC attribute is shown on a terminal with 8, 16 or more colours.
//
// PC colour numbers run blue-green-red in bit order, ANSI ones red-green-blue,
// so 1 (blue) is ANSI 4 and 4 (red) is ANSI 1. With fewer than 16 colours the
// bright text colours become bold (most terminals show bold as bright). The
// blink bit blinks, or with `bright_backgrounds` selects the bright half of
// the background colours, as the PC's video mode without blink did.
#pragma once

#include <cstdint>

struct TerminalColours {
  int fg = 7;  // terminal colour number
  int bg = 0;
  bool bold = false;
  bool blink = false;
  friend bool operator==(const TerminalColours&, const TerminalColours&) = default;
};

/// The ANSI number of PC colour 0-7.
int pc_to_ansi_colour(int pc_colour);

/// The colours and attributes for a PC attribute byte on a terminal with
/// `colours` colours (8, 16, 256, ...).
TerminalColours terminal_colours_for(std::uint8_t attr, int colours, bool bright_backgrounds);
