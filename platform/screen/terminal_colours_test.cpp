/*
 * Runs terminal_colours_for over a table of attribute bytes, colour counts and background modes,
 * comparing the whole result each time.
 */
#include "platform/screen/terminal_colours.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalColours, PcAttributesOnEightSixteenAndMoreColours) {
  struct Case {
    const char* name;
    std::uint8_t attr;
    int colours;
    bool bright_backgrounds;
    TerminalColours want;
  };
  // Expected values are text colour, background, bold, blink. For 0x9F with bright backgrounds,
  // text 15 gives 7 + 8 = 15 and background 1 gives 4 + 8 = 12; with 8 colours these stay 7, now
  // bold, and 4.
  const Case cases[] = {
      {"light grey on black", 0x07, 256, false, {7, 0, false, false}},
      {"blue is ANSI 4, red ANSI 1", 0x41, 256, false, {4, 1, false, false}},
      {"brown is ANSI yellow", 0x06, 8, false, {3, 0, false, false}},
      {"yellow on cyan, 16 colours", 0x3E, 16, false, {11, 6, false, false}},
      {"yellow on cyan, 8 colours: bold", 0x3E, 8, false, {3, 6, true, false}},
      {"dark grey, 8 colours", 0x08, 8, false, {0, 0, true, false}},
      {"blinking light red", 0x8C, 256, false, {9, 0, false, true}},
      {"bit 7 as bright background", 0x9F, 256, true, {15, 12, false, false}},
      {"bright background without 16 colours", 0x9F, 8, true, {7, 4, true, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminal_colours_for(c.attr, c.colours, c.bright_backgrounds), c.want) << c.name;
  }
}

}  // namespace
