/*
 * Checks the UTF-8 to CP437 decoder against fixed cases, every Unicode character from U+0080 up,
 * and random bytes drawn with fixed seeds. Expected results come from outside the decoder:
 * unicode_to_cp437 gives a character's code, and a table of byte ranges tells whether a string
 * holds a well-formed sequence at all. The fixed cases and one random test run both the whole-text
 * function and the feed and flush calls, which must agree. A byte that feed refuses has to be
 * appended by the caller, and flush has to come last.
 */
#include "platform/utf8_to_cp437.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/cp437.h"

namespace {

// Encodes by the size of the character alone: U+00E9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
// Surrogates are not refused, so a caller has to leave them out.
std::string utf8_of(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

// The well-formed multi-byte sequences as Unicode tabulates them: the
// allowed range of each byte, row by row.
struct ByteRange {
  int low, high;
};
// The second byte's range narrows in four rows: after E0 and F0 a lower value would be an overlong
// form, after ED a higher one a surrogate, after F4 a higher one would exceed U+10FFFF. C0 and C1
// lead no row because they could only begin overlong forms.
const std::vector<std::vector<ByteRange>> WellFormed = {
    {{0xC2, 0xDF}, {0x80, 0xBF}},
    {{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}},
    {{0xE1, 0xEC}, {0x80, 0xBF}, {0x80, 0xBF}},
    {{0xED, 0xED}, {0x80, 0x9F}, {0x80, 0xBF}},
    {{0xEE, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}},
    {{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
    {{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
    {{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}},
};

bool holds_well_formed_sequence(const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (const auto& row : WellFormed) {
      if (at + row.size() > bytes.size()) continue;
      bool fits = true;
      for (std::size_t i = 0; i < row.size() && fits; ++i) {
        // Where char is signed, 0xC3 would read as -61 without this cast and fall into no range.
        const int b = static_cast<unsigned char>(bytes[at + i]);
        fits = b >= row[i].low && b <= row[i].high;
      }
      if (fits) return true;
    }
  }
  return false;
}

// Fed one byte at a time, as a caller's line brings them.
std::string fed_bytewise(const std::string& bytes) {
  Utf8ToCp437 decoder;
  std::string out;
  for (char c : bytes) {
    // A refused byte goes in after the held bytes that feed has already appended, so the order of
    // the input is kept: C3 then 'a' gives C3, 'a'.
    if (!utf8_to_cp437_feed(decoder, static_cast<std::uint8_t>(c), out)) out += c;
  }
  utf8_to_cp437_flush(decoder, out);
  return out;
}

TEST(Utf8ToCp437, Cases) {
  // Some expected strings are split after a hex escape because an escape takes in every hex digit
  // that follows: \x80 and a letter a in one literal would be read as a single number.
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"letters CP437 has", "Björn, café, Brühaus, Ça, señor",
       "Bj\x94rn, caf\x82, Br\x81haus, \x80"
       "a, se\xa4or"},
      {"box and Greek", "╔═╗ αß½", "\xc9\xcd\xbb \xe0\xe1\xab"},
      {"a glyph at a control code", "☺♪", "\x01\x0d"},
      {"letters CP437 lacks", "Łódź €5 😀",
       "?\xa2"
       "d? ?5 ?"},
      {"plain CP437 stays", "caf\x82 Bj\x94rn \xba\xc9\xcd", "caf\x82 Bj\x94rn \xba\xc9\xcd"},
      // The price of reading both: CP437 that happens to be well-formed UTF-8
      // (here "\315\273", a double line and its corner, U+037B) is read as such.
      {"CP437 that is UTF-8", "\xcd\xbb", "?"},
      {"a lead byte before a letter",
       "\xc3"
       "a",
       "\xc3"
       "a"},
      {"a lead byte at the end", "ab\xc3", "ab\xc3"},
      {"a lead byte before a sequence", "\xc3\xc3\xa9", "\xc3\x82"},
      {"a sequence cut short", "\xe2\x95x", "\xe2\x95x"},
      {"a continuation byte alone", "\x82\xa9", "\x82\xa9"},
      {"overlong forms", "\xc0\xaf\xe0\x80\xaf", "\xc0\xaf\xe0\x80\xaf"},
      {"a surrogate", "\xed\xa0\x80", "\xed\xa0\x80"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\xf4\x90\x80\x80"},
      {"bytes that lead nothing", "\xf5\xff\xc1", "\xf5\xff\xc1"},
      {"ASCII and controls", std::string("a\r\n\x1b[A\0", 7), std::string("a\r\n\x1b[A\0", 7)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_to_cp437(c.utf8), c.cp437) << c.what;
    EXPECT_EQ(fed_bytewise(c.utf8), c.cp437) << c.what << ", byte by byte";
  }
}

TEST(Utf8ToCp437, EveryCharacterBecomesItsCodeOrAQuestionMark) {
  for (char32_t ch = 0x80; ch <= 0x10FFFF; ++ch) {
    // Surrogates have no well-formed UTF-8, so the decoder passes their three bytes through and
    // gives no single code.
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    const int code = unicode_to_cp437(ch);
    const std::string expected(1, code < 0 ? '?' : static_cast<char>(code));
    const std::string got = utf8_to_cp437(utf8_of(ch));
    if (got != expected) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned long>(ch);
      // One report is enough; a decoder broken throughout would otherwise add over a million
      // failures.
      return;
    }
  }
}

TEST(Utf8ToCp437, HoldsALeadByteUntilTheSequenceEnds) {
  Utf8ToCp437 decoder;
  std::string out;
  EXPECT_TRUE(utf8_to_cp437_feed(decoder, 0xE2, out));
  EXPECT_TRUE(utf8_to_cp437_feed(decoder, 0x95, out));
  EXPECT_TRUE(utf8_to_cp437_holding(decoder));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(utf8_to_cp437_feed(decoder, 0x90, out));
  EXPECT_FALSE(utf8_to_cp437_holding(decoder));
  EXPECT_EQ(out, "\xcd");

  // The rest never comes: the held byte is the CP437 byte it is.
  out.clear();
  EXPECT_TRUE(utf8_to_cp437_feed(decoder, 0xC3, out));
  utf8_to_cp437_flush(decoder, out);
  EXPECT_FALSE(utf8_to_cp437_holding(decoder));
  EXPECT_EQ(out, "\xc3");

  // An ASCII byte ends it and is left to the caller.
  out.clear();
  utf8_to_cp437_feed(decoder, 0xC3, out);
  EXPECT_FALSE(utf8_to_cp437_feed(decoder, 'a', out));
  EXPECT_FALSE(utf8_to_cp437_holding(decoder));
  EXPECT_EQ(out, "\xc3");
}

// Random byte strings drawn mostly from the bytes that matter here: ASCII,
// lead bytes of every length, continuation bytes of every range.
std::string random_bytes(std::mt19937& random) {
  static const std::uint8_t alphabet[] = {'a',  ' ',  0x0D, 0x1B, 0x80, 0x82, 0x8F, 0x90,
                                          0x9F, 0xA0, 0xA9, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3,
                                          0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5};
  std::uniform_int_distribution<std::size_t> length(0, 8), pick(0, sizeof alphabet - 1),
      any(0, 255);
  std::string bytes(length(random), '\0');
  for (char& c : bytes) {
    // About one byte in four comes from the full range 0 to 255, so values outside the list are
    // tried too.
    c = static_cast<char>(random() % 4 == 0 ? any(random) : alphabet[pick(random)]);
  }
  return bytes;
}

TEST(Utf8ToCp437, Cp437WithoutWellFormedSequencesPassesUnchanged) {
  std::mt19937 random(437);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string bytes = random_bytes(random);
    // Fed whole or byte by byte, the result is the same.
    ASSERT_EQ(fed_bytewise(bytes), utf8_to_cp437(bytes)) << testing::PrintToString(bytes);
    // A string that holds a sequence is meant to change, so only the agreement of the two ways is
    // checked for it.
    if (holds_well_formed_sequence(bytes)) continue;
    ++checked;
    ASSERT_EQ(utf8_to_cp437(bytes), bytes) << testing::PrintToString(bytes);
  }
  EXPECT_GT(checked, 50000);  // the draw did reach the case
}

TEST(Utf8ToCp437, Cp437SentAsUtf8ComesBack) {
  std::mt19937 random(1981);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
  for (int i = 0; i < 20000; ++i) {
    std::string cp437(static_cast<std::size_t>(length(random)), '\0');
    for (char& c : cp437) c = static_cast<char>(byte(random));
    // Both settings must lead back to the same bytes, control codes and zero bytes included, since
    // the draw covers 0 to 255.
    for (bool glyphs : {false, true}) {
      ASSERT_EQ(utf8_to_cp437(cp437_to_utf8(cp437, glyphs)), cp437)
          << testing::PrintToString(cp437) << (glyphs ? " with glyphs" : "");
    }
  }
}

}  // namespace
