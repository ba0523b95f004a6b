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

TEST(MeasureWire, BlanksTheScreenShowsMayBeCursorMoves) {
  struct Case {
    std::string sent;
    std::int64_t minimum;
    const char* why;
  };
  const std::string clear = "\x1b[2J";
  const Case cases[] = {
      {clear + "ab          cd", 4 + 2 + 5 + 2, "ESC[10C for ten blanks after a clear"},
      {clear + "ab\x1b[10Ccd", 4 + 2 + 5 + 2, "the same move, sent"},
      {clear + "ab    cd", 4 + 2 + 4 + 2, "four blanks are no longer than ESC[4C"},
      {clear + "ab      \n\rc", 4 + 2 + 2 + 1, "nothing before the next row's start"},
      {clear + "\x1b[44m      x", 4 + 5 + 6 + 1, "blue blanks are not what the clear left"},
      {clear + "\x1b[44m      \r      x", 4 + 5 + 6 + 1 + 4 + 1, "but are once written"},
      {clear + std::string(23, '\n') + "      x", 4 + 23 + 4 + 1, "on the 24th row"},
      {clear + std::string(24, '\n') + "      x", 4 + 24 + 6 + 1, "not after a scroll"},
      {clear + std::string(70, 'x') + "         " + " y", 4 + 70 + 4 + 2, "not the last column"},
      {clear + "\x1b[5;5H      x", 4 + 6 + 6 + 1, "not after a move it does not follow"},
      {"      x", 7, "not before a clear"},
  };
  for (const Case& c : cases) {
    const WireCost cost = measure_wire(c.sent, WireEmulation::ansi);
    EXPECT_EQ(cost.minimum_ansi, c.minimum) << c.why;
    EXPECT_EQ(cost.malformed, 0) << c.why;
  }
}

TEST(ShownScreens, CallersOfBothEmulationsCompareByWhatTheySee) {
  const std::string avatar = std::string(
      "\x0c\x16\x01\x07"
      "ab\x19 \x06"
      "cd");
  const auto shown = shown_screens(avatar, WireEmulation::avatar);
  ASSERT_EQ(shown.size(), 2u);  // what the clear erased, then the end
  EXPECT_EQ(shown, shown_screens("\x1b[2J\x1b[Hab\x1b[6Ccd", WireEmulation::ansi));
  EXPECT_EQ(shown, shown_screens("\x1b[2J\x1b[Hab      cd", WireEmulation::ansi));
  EXPECT_NE(shown, shown_screens("\x1b[2J\x1b[Hab\x1b[5Ccd", WireEmulation::ansi));
  EXPECT_NE(shown, shown_screens("\x1b[2J\x1b[Hab\x1b[44m      \x1b[40mcd", WireEmulation::ansi));
}

TEST(LineSeconds, TenBitsAByte) {
  EXPECT_DOUBLE_EQ(line_seconds(2400, 2400), 10.0);
}

}  // namespace
