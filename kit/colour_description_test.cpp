/*
 * Checks the attribute that colour descriptions produce, from plain door phrases to odd spacing,
 * unknown words and overlong words.
 */
#include "kit/colour_description.h"

#include <gtest/gtest.h>

namespace {

// "bright yellow bright red" goes from 0x07 to 0x0F, 0x0E, 0x0E again and then 0x4E, since the
// second colour sets only the background. "dark" and "gray" are not known words, so "dark gray"
// keeps the starting 0x07.
TEST(ColourDescription, DoorTextsAndTheEdgeCases) {
  struct Case {
    const char* description;
    int attribute;
  } cases[] = {
      {"bright white", 0x0F},
      {"BRIGHT WHITE", 0x0F},
      {"bright yellow", 0x0E},
      {"BRIGHT YELLOW", 0x0E},
      {"bright red", 0x0C},
      {"BRIGHT RED", 0x0C},
      {"bright blue", 0x09},
      {"bright cyan", 0x0B},
      {"bright green", 0x0A},
      {"white", 0x07},
      {"dark gray", 0x07},
      {"dark grey", 0x07},
      {"cyan", 0x03},
      {"red", 0x04},
      {"dark red", 0x04},
      {"dark blue", 0x01},
      {"bright yellow bright red", 0x4E},
      {"red bright", 0x0C},     // bright wherever it stands
      {"blue on white", 0x71},  // "on" is ignored, the second colour is the background
      {"flashing white", 0x87},
      {"", 0x07},
      {"brown", 0x06},
      {"grey on blue", 0x17},
      {"red green blue", 0x14},  // a third colour replaces the background
      {"  \tBright\t  Magenta  ", 0x0D},
      {"bright fancy yellow", 0x0E},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colour_description_attribute(c.description), c.attribute) << c.description;
  }
}

// The long word differs in length from RED and is ignored, so blue becomes the foreground, 0x01;
// had it matched, blue would be the background, giving 0x14.
TEST(ColourDescription, OnlyTheFirst39CharactersOfAWordCount) {
  EXPECT_EQ(colour_description_attribute("RED" + std::string(36, 'X') + " blue"), 0x01)
      << "a 39-character word that is not a colour";
  EXPECT_EQ(colour_description_attribute("RED" + std::string(40, 'X')), 0x07);
}

}  // namespace
