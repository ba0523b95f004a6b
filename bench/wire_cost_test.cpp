// The calculator decides whether a screen meets its target, so it is checked
// against sequences worked out by hand.
#include "bench/wire_cost.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortestAnsiChange, TableOfAttributePairs) {
  struct Case {
    std::uint8_t from, to;
    std::size_t length;
    const char* why;
  };
  const Case cases[] = {
      {0x07, 0x07, 0, "no change"},
      {0x07, 0x0F, 4, "ESC[1m"},
      {0x0F, 0x07, 3, "ESC[m"},
      {0x07, 0x01, 5, "ESC[34m"},
      {0x09, 0x0E, 5, "ESC[33m: bright stays"},
      {0x0E, 0x01, 7, "ESC[0;34m: bright must go"},
      {0x07, 0x1F, 7, "ESC[1;44m beats ESC[0;1;44m"},
      {0x1F, 0x0F, 5, "ESC[40m"},
      {0x8F, 0x0F, 6, "ESC[0;1m: flashing must go"},
      {0x07, 0x8C, 9, "ESC[1;5;31m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortest_ansi_change(c.from, c.to), c.length) << c.why;
  }
}

TEST(MeasureWire, AnsiScreenCountsCharactersControlsAndChanges) {
  // Clear, bright yellow "Hi", a colour set twice before anything shows,
  // a line break, then bright blue "x" and a wasteful reset-and-set.
  const std::string sent = "\x1b[2J\x1b[1;33mHi\x1b[0;31m\x1b[1;34m\n\rx\x1b[0;1;34my";
  const WireCost cost = measure_wire(sent, WireEmulation::ansi);
  EXPECT_EQ(cost.bytes_sent, static_cast<std::int64_t>(sent.size()));
  EXPECT_EQ(cost.shown, 6);  // H i \n \r x y
  EXPECT_EQ(cost.control_bytes, 4);
  EXPECT_EQ(cost.attribute_changes, 2);  // grey -> bright yellow -> bright blue
  // 4 (clear) + 7 (ESC[1;33m) + 2 + 5 (ESC[34m) + 2 + 1 + 1
  EXPECT_EQ(cost.minimum_ansi, 4 + 7 + 2 + 5 + 2 + 1 + 1);
  EXPECT_EQ(cost.malformed, 0);
}

TEST(MeasureWire, RedundantClearsAndHomesAreFree) {
  // Clear+home twice before anything shows, then "a", then clear+home again.
  const std::string sent = "\x1b[2J\x1b[H\x1b[2J\x1b[Ha\x1b[2J\x1b[H";
  const WireCost cost = measure_wire(sent, WireEmulation::ansi);
  EXPECT_EQ(cost.control_bytes, 21);
  EXPECT_EQ(cost.minimum_ansi, 4 + 1 + 4);
  // AVATAR's clear leaves cyan: ESC[36m before the "b".
  EXPECT_EQ(measure_wire("\x0c\x0c"
                         "b",
                         WireEmulation::avatar)
                .minimum_ansi,
            1 + 5 + 1);
}

TEST(MeasureWire, UnknownSgrCodeIsMalformed) {
  EXPECT_EQ(measure_wire("\x1b[38;5;200mx", WireEmulation::ansi).malformed, 1);
  EXPECT_EQ(measure_wire("\x1b[", WireEmulation::ansi).malformed, 1);
}

TEST(MeasureWire, AvatarRepeatsExpandAndCodesAreRead) {
  // ^L, ^V^A bright white, "ab", ^Y '=' 31 times, ^V^H goto, ^V^A^V^B flashing red.
  const std::string sent = std::string(
                               "\x0c\x16\x01\x0f"
                               "ab\x19=\x1f\x16\x08\x05\x01",
                               13) +
                           std::string("\x16\x01\x04\x16\x02z", 6);
  const WireCost cost = measure_wire(sent, WireEmulation::avatar);
  EXPECT_EQ(cost.bytes_sent, 19);
  EXPECT_EQ(cost.shown, 2 + 31 + 1);
  EXPECT_EQ(cost.colour_bytes, 3 + 3 + 2);
  EXPECT_EQ(cost.control_bytes, 1 + 4);
  EXPECT_EQ(cost.malformed, 0);
}

TEST(LineSeconds, TenBitsAByte) {
  EXPECT_DOUBLE_EQ(line_seconds(2400, 2400), 10.0);
}

}  // namespace
