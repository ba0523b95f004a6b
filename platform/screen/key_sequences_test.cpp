#include "platform/screen/key_sequences.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(KeySequences, EveryRowDecodesToItsKeyAndNoRowHidesAnother) {
  std::set<std::string> seen;
  for (const KeySequence& row : xterm_key_sequences()) {
    std::string seq = row.bytes;
    EXPECT_TRUE(seen.insert(seq).second) << "twice: " << seq.substr(1);
    PcKey key;
    std::size_t length = 0;
    // With a key behind it, so a row that is a prefix of a longer one shows.
    EXPECT_EQ(match_key_sequence(seq + "x", key, length), KeyMatch::key) << seq.substr(1);
    EXPECT_EQ(key, row.key) << seq.substr(1);
    EXPECT_EQ(length, seq.size()) << seq.substr(1);
  }
}

TEST(KeySequences, PrefixesUnknownSequencesAndPlainEscapes) {
  struct Case {
    const char* bytes;
    KeyMatch want;
    std::size_t want_length;  // for key and unknown
  };
  const Case cases[] = {
      {"\033", KeyMatch::need_more, 0},
      {"\033[", KeyMatch::need_more, 0},
      {"\033[1;5", KeyMatch::need_more, 0},   // on the way to Ctrl-Left
      {"\033[99;9", KeyMatch::need_more, 0},  // an unfinished CSI
      {"\033[99;9~a", KeyMatch::unknown, 7},  // dropped whole, "a" stays
      {"\033[M", KeyMatch::unknown, 3},
      {"\033Ox", KeyMatch::unknown, 3},
      {"\033[[Z", KeyMatch::unknown, 4},
      {"\033a", KeyMatch::not_a_sequence, 0},  // Alt-a: ESC, then a
      {"\033\033", KeyMatch::not_a_sequence, 0},
      {"\033[1\n", KeyMatch::not_a_sequence, 0},
      {"a", KeyMatch::not_a_sequence, 0},
      {"\033[1;5D", KeyMatch::key, 6},
  };
  for (const Case& c : cases) {
    PcKey key;
    std::size_t length = 0;
    std::string name = std::string(c.bytes).substr(1);
    EXPECT_EQ(match_key_sequence(c.bytes, key, length), c.want) << name;
    if (c.want == KeyMatch::key || c.want == KeyMatch::unknown) {
      EXPECT_EQ(length, c.want_length) << name;
    }
  }
}

}  // namespace
