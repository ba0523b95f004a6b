#include "kit/key_decoder.h"

#include <gtest/gtest.h>

namespace {

// Decodes bytes and shows the keys as text: characters as themselves,
// ENTER as "|", special keys in brackets.
std::string decode(const std::string& bytes, bool utf8 = false, bool flush = true) {
  KeyDecoder d;
  d.utf8 = utf8;
  std::vector<Key> keys;
  for (char c : bytes) key_decoder_feed(d, static_cast<std::uint8_t>(c), keys);
  if (flush) key_decoder_flush_escape(d, keys);
  std::string out;
  for (const Key& k : keys) {
    switch (k.type) {
      case Key::Type::character:
        if (k.code == '\r')
          out += '|';
        else if (k.code == 0x1B)
          out += "<esc>";
        else
          out += static_cast<char>(k.code);
        break;
      case Key::Type::up:
        out += "<up>";
        break;
      case Key::Type::down:
        out += "<down>";
        break;
      case Key::Type::left:
        out += "<left>";
        break;
      case Key::Type::right:
        out += "<right>";
        break;
      case Key::Type::other_sequence:
        out += "<seq>";
        break;
      case Key::Type::alt:
        out += "<alt-" + std::string(1, static_cast<char>(k.code)) + ">";
        break;
    }
  }
  return out;
}

TEST(KeyDecoder, EnterIsOneKeyWhateverTheTerminalSends) {
  struct Case {
    std::string bytes;
    const char* keys;
  } cases[] = {
      {"a\rb", "a|b"},    {"a\nb", "a|b"},
      {"a\r\nb", "a|b"},  {std::string("a\r\0b", 4), "a|b"},
      {"\r\n\r\n", "||"}, {"\n\n", "||"},
      {"\r\r", "||"},     {std::string("\0\0x\0", 4), "x"},  // NUL bytes are dropped
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.keys;
}

TEST(KeyDecoder, KeySequencesAreConsumedWhole) {
  struct Case {
    const char* bytes;
    const char* keys;
  } cases[] = {
      {"\x1b[Ax", "<up>x"},        {"\x1b[B\x1b[C\x1b[D", "<down><right><left>"},
      {"\x1bOA", "<up>"},          {"\x1b[11~q", "<seq>q"},  // F1 in xterm's old form
      {"\x1b[1;5Aq", "<up>q"},  // Ctrl-Up: still an arrow, its parameters consumed
      {"\x1b[[A", "<seq>"},     // Linux console F1
      {"\x1bh", "<alt-h>"},        {"\x1b", "<esc>"},
      {"\x1b\x1b[A", "<esc><up>"}, {"\x1b[", ""},  // cut short: dropped, no letters
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.keys;
}

TEST(KeyDecoder, WaitsForTheRestOfAnEscape) {
  KeyDecoder d;
  std::vector<Key> keys;
  key_decoder_feed(d, 0x1B, keys);
  EXPECT_TRUE(key_decoder_waiting(d));
  key_decoder_feed(d, '[', keys);
  EXPECT_TRUE(key_decoder_waiting(d));
  key_decoder_feed(d, 'A', keys);
  EXPECT_FALSE(key_decoder_waiting(d));
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].type, Key::Type::up);
}

TEST(KeyDecoder, Utf8TerminalsTypeCp437) {
  EXPECT_EQ(decode("\xc3\xa9", true), "\x82");                   // e acute is CP437 0x82
  EXPECT_EQ(decode("\xe2\x95\x90", true), "\xcd");               // double horizontal line
  EXPECT_EQ(decode("\xc3\xa9", false), "\xc3\xa9");              // a CP437 terminal sends bytes
  EXPECT_EQ(decode("\xe2\x82", true) + decode("x", true), "x");  // broken sequence dropped
  // Glyphs that CP437 keeps at control codes do not turn into keys.
  EXPECT_EQ(decode("a\xe2\x97\x99"
                   "b",
                   true),
            "ab");  // U+25D9 is 0x0A on the PC screen
  EXPECT_EQ(decode("a\xe2\x99\xaa"
                   "b",
                   true),
            "ab");  // U+266A is 0x0D
  EXPECT_EQ(decode("a\xe2\x8c\x82"
                   "b",
                   true),
            "ab");  // U+2302 is 0x7F
}

}  // namespace
