/*
 * Pins the CP437 table to known characters, then checks that the reverse lookup undoes it for all
 * 256 codes, with and without screen glyphs. The text cases cover whole strings and appending to a
 * string.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, KnownCodes) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;
  } cases[] = {
      {0x01, U'☺'}, {0x0F, U'☼'}, {0x1F, U'▼'}, {0x7F, U'⌂'},      {0x41, U'A'},
      {0x80, U'Ç'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'},      {0xCD, U'═'},
      {0xDB, U'█'}, {0xE1, U'ß'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437_to_unicode(c.code), c.unicode) << "code " << int(c.code);
  }
  EXPECT_EQ(cp437_to_unicode(0x00), U'\0');
  EXPECT_EQ(cp437_to_unicode(0x01, false), U'\x01');
  EXPECT_EQ(cp437_to_unicode(0x0D, false), U'\r');
  EXPECT_EQ(cp437_to_unicode(0x7F, false), U'\x7F');
}

// The glyph and the control character lead back to one code: U+263A and U+0001 both give 0x01.
TEST(Cp437, ReverseLookupInvertsTheTable) {
  for (int code = 0; code < 256; ++code) {
    auto byte = static_cast<std::uint8_t>(code);
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(byte, true)), code) << "code " << code;
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(byte, false)), code) << "code " << code;
  }
  EXPECT_EQ(unicode_to_cp437(U'β'), 0xE1);  // the usual stand-in for ß
  EXPECT_EQ(unicode_to_cp437(U'€'), -1);
  EXPECT_EQ(unicode_to_cp437(U'\U0001F600'), -1);
}

TEST(Cp437, Utf8Text) {
  // The octal escape \376 is 0xFE, the black square.
  EXPECT_EQ(cp437_to_utf8("\xC9\xCD\xBB Vote \376"), "╔═╗ Vote ■");
  // Without screen glyphs, CR and LF stay line ends instead of turning into pictures.
  EXPECT_EQ(cp437_to_utf8("\x01\r\n"), "\x01\r\n");
  EXPECT_EQ(cp437_to_utf8("\x01\x7F", true), "☺⌂");
  EXPECT_EQ(cp437_to_utf8("\x9C\xE6"), "£µ");
  std::string out = "x";
  cp437_append_utf8(0x03, out);
  EXPECT_EQ(out, "x♥");
}

}  // namespace
