// The PC's 16 text colours, as the BIOS and every PC program number them.
#pragma once

#include <cstdint>

/// The 16 PC text colours; `pc_blink` added to a text colour makes it blink.
enum PcColour : std::uint8_t {
  pc_black = 0,
  pc_blue = 1,
  pc_green = 2,
  pc_cyan = 3,
  pc_red = 4,
  pc_magenta = 5,
  pc_brown = 6,
  pc_light_grey = 7,
  pc_dark_grey = 8,
  pc_light_blue = 9,
  pc_light_green = 10,
  pc_light_cyan = 11,
  pc_light_red = 12,
  pc_light_magenta = 13,
  pc_yellow = 14,
  pc_white = 15,
};
constexpr std::uint8_t pc_blink = 128;
