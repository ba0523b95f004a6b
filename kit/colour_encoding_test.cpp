#include "kit/colour_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(AnsiColourSequence, ShortestChangeForEachPair) {
  struct Case {
    std::optional<std::uint8_t> from;
    std::uint8_t to;
    const char* bytes;
  } cases[] = {
      {0x07, 0x07, ""},
      {std::nullopt, 0x07, "\x1b[0m"},
      {std::nullopt, 0x0E, "\x1b[0;1;33m"},
      {std::nullopt, 0x4E, "\x1b[0;1;33;41m"},
      {0x0E, 0x0F, "\x1b[37m"},  // only the foreground changes
      {0x07, 0x0F, "\x1b[1m"},   // only bright comes on
      {0x0F, 0x07, "\x1b[0m"},   // bright off needs the reset
      {0x0E, 0x04, "\x1b[0;31m"},
      {0x4E, 0x0E, "\x1b[40m"},  // background back to black
      {0x01, 0x07, "\x1b[0m"},   // reset is shorter than "37"
      {0x07, 0x87, "\x1b[5m"},
      {0x87, 0x07, "\x1b[0m"},
      {0x03, 0x06, "\x1b[33m"},  // PC cyan 3 -> brown 6 (ANSI 36 -> 33)
      {0x07, 0x71, "\x1b[34;47m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ansi_colour_sequence(c.from, c.to), c.bytes)
        << (c.from ? int(*c.from) : -1) << " -> " << int(c.to);
  }
}

// The kit keeps each change in room of this size: none may be longer.
TEST(AnsiSequences, NoChangeIsLongerThanTheLongestNamed) {
  std::size_t longest = 0;
  for (int from = -1; from < 256; ++from) {
    for (int to = 0; to < 256; ++to) {
      const std::optional<std::uint8_t> shown =
          from < 0 ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(from));
      longest =
          std::max(longest, ansi_colour_sequence(shown, static_cast<std::uint8_t>(to)).size());
    }
  }
  EXPECT_EQ(longest, LongestAnsiColourSequence);
}

TEST(AvatarSequences, AttributeFlashingAndRepeat) {
  EXPECT_EQ(avatar_colour_sequence(0x1E), std::string("\x16\x01\x1e", 3));
  EXPECT_EQ(avatar_colour_sequence(0x8C), std::string("\x16\x01\x0c\x16\x02", 5));
  EXPECT_EQ(avatar_repeat_sequence('\xc4', 79), std::string("\x19\xc4\x4f", 3));
}

}  // namespace
