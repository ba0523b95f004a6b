#include "kit/key_decoder.h"

#include <gtest/gtest.h>

namespace {

// Decodes bytes and shows the keys as text: characters as themselves,
// ENTER as "|", special keys in brackets.
std::string decode(const std::string& bytes, bool flush = true) {
  KeyDecoder d;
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

TEST(KeyDecoder, Utf8LettersAreTheirCp437KeysAndOtherBytesStay) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"UTF-8 letters", "caf\xc3\xa9 Br\xc3\xbchaus", "caf\x82 Br\x81haus"},
      {"a line-drawing character", "\xe2\x95\x90", "\xcd"},
      {"a letter CP437 lacks",
       "\xe2\x82\xac"
       "5",
       "?5"},
      {"CP437 letters", "caf\x82 \x94", "caf\x82 \x94"},
      {"a CP437 lead byte before a letter",
       "\xc3"
       "a",
       "\xc3"
       "a"},
      {"a CP437 lead byte before ENTER", "\xc3\r\n", "\xc3|"},
      {"a sequence cut short", "\xe2\x82x", "\xe2\x82x"},
      {"a lead byte nothing follows", "ab\xc3", "ab\xc3"},
      {"before a key sequence", "\xc3\x1b[A\xc3\xa9", "\xc3<up>\x82"},
      {"after ESC", "\x1b\xc3\xa9", "<esc>\x82"},
      {"after ENTER", "\r\xc3\xa9\n", "|\x82|"},
      // Glyphs that CP437 keeps at control codes do not turn into keys.
      {"U+25D9, 0x0A on the PC screen",
       "a\xe2\x97\x99"
       "b",
       "ab"},
      {"U+266A, 0x0D",
       "a\xe2\x99\xaa"
       "b",
       "ab"},
      {"U+2302, 0x7F",
       "a\xe2\x8c\x82"
       "b",
       "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, ALeadByteWaitsForTheRestAsAnEscapeDoes) {
  KeyDecoder d;
  std::vector<Key> keys;
  key_decoder_feed(d, 0xC3, keys);
  EXPECT_TRUE(key_decoder_waiting(d));
  EXPECT_TRUE(keys.empty());
  key_decoder_feed(d, 0xA9, keys);
  EXPECT_FALSE(key_decoder_waiting(d));
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].code, 0x82);

  // The escape time passes first: the byte is the CP437 key it is.
  keys.clear();
  key_decoder_feed(d, 0xC3, keys);
  key_decoder_flush_escape(d, keys);
  EXPECT_FALSE(key_decoder_waiting(d));
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].code, 0xC3);
  keys.clear();
  key_decoder_feed(d, 0xA9, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].code, 0xA9);
}

}  // namespace
