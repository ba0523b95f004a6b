// Keys and line input through a whole call on the in-memory line.
#include <gtest/gtest.h>

#include "kit/testing/kit_call.h"

using namespace std::string_literals;

namespace {

// Runs `body` in a local call with the caller typing `keys`; returns what was
// sent. The call ends by quitting (or by carrier loss when the keys run out).
template <typename Body>
std::string typed(TestCall& call, const std::string& keys, Body body) {
  call.local("Sysop");
  call.line.keys = keys;
  kit_run_call([&] {
    kit_init();
    body();
    kit_exit(0, false);
  });
  return call.sent();
}

TEST(Input, OneEnterNeverAnswersTwoPrompts) {
  for (const std::string& enter : {"\r"s, "\n"s, "\r\n"s, "\r\0"s}) {
    TestCall call;
    std::string answers;
    typed(call, enter + "y" + enter, [&] {
      answers += kit_get_answer("\n\r");
      answers += kit_get_answer("YN");
      answers += kit_get_answer("\n\r");
      answers += kit_get_answer("\n\r");  // the script has only two ENTERs
    });
    EXPECT_EQ(answers, "\nY\n") << "enter as " << testing::PrintToString(enter);
    EXPECT_EQ(call.line.next_key, call.line.keys.size());
  }
}

TEST(Input, AnswersComeAsWrittenInTheKeySet) {
  TestCall call;
  std::string answers;
  typed(call, "xqvQ\x1b[Ag", [&] {
    answers += kit_get_answer("VRAPDQG");
    answers += kit_get_answer("vq");
    answers += kit_get_answer("gx");
  });
  EXPECT_EQ(answers, "Qvg") << "x ignored; the arrow is no letter";
  EXPECT_EQ(call.sent(), "") << "answers are not echoed";
}

TEST(Input, LineInputEchoesEditsAndEnds) {
  struct Case {
    std::string keys;
    int max_length;
    const char* text;
    std::string echo;
  } cases[] = {
      {"abc\r", 30, "abc", "abc\n\r"},
      {"abx\b\x7f"
       "c\r",
       30, "ac", "abx\b \b\b \bc\n\r"},
      {"\b\bok\r", 30, "ok", "ok\n\r"},  // nothing to erase
      {"toolong\r", 3, "too", "too\n\r"},
      {"a\x01\x1b[Bb\tc\r", 30, "abc", "abc\n\r"},     // outside 32-255, arrow keys
      {"\x82\xff\r", 30, "\x82\xff", "\x82\xff\n\r"},  // CP437 letters are in range
      {"\r", 30, "", "\n\r"},
      {"12\r\n3\r", 2, "12", "12\n\r"},  // CR LF is one ENTER
  };
  for (const Case& c : cases) {
    TestCall call;
    char buffer[31] = "junk";
    typed(call, c.keys, [&] { kit_input_string(buffer, c.max_length, 32, 255); });
    EXPECT_STREQ(buffer, c.text) << testing::PrintToString(c.keys);
    EXPECT_EQ(call.sent(), c.echo) << testing::PrintToString(c.keys);
  }
}

TEST(Input, GetKeyWithoutWaitAndClearKeyboard) {
  TestCall call;
  std::string got;
  typed(call, "ab", [&] {
    got += kit_get_key(true);
    kit_clear_keyboard();  // the caller has typed nothing ahead of this point
    got += kit_get_key(true);
  });
  EXPECT_EQ(got, "ab");

  TestCall silent;
  silent.line.carrier_lost_at_end = false;
  char none = 'x';
  typed(silent, "", [&] { none = kit_get_key(false); });
  EXPECT_EQ(none, 0);
}

}  // namespace
