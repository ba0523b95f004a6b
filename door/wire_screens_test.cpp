// Whole calls read through a terminal emulator: an ANSI caller, whose
// blanks the kit may send as cursor moves, sees every screen cell for cell
// as it would with every blank sent; other callers get the same bytes.
#include "door/testing/door_call.h"
#include "kit/testing/rendered_screens.h"

namespace {

class WireScreensTest : public DoorCall {
 protected:
  std::vector<BoothRecord> booths;

  void SetUp() override {
    DoorCall::SetUp();
    booths.push_back(make_booth("Lunch?", {"Soup", "Salad", "Both of them, please"}, {3, 1, 7}));
    booths.push_back(make_booth("Fifteen ways?",
                                {"a", "bb", "ccc", "dddd", "eeeee", "f", "g", "h", "i", "j", "k",
                                 "l", "m", "n", "Last answer of them all"},
                                {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  }

  // Each call starts from the same files.
  CallResult play_afresh(const std::string& keys) {
    write_booths(booths);
    std::remove(voter_file().c_str());
    return play(keys);
  }

  // The call played twice: with cursor moves, then with every blank.
  std::pair<std::string, std::string> both_ways(const std::string& keys) {
    every_blank = false;
    const std::string moved = play_afresh(keys).sent;
    every_blank = true;
    const std::string plain = play_afresh(keys).sent;
    every_blank = false;
    return {moved, plain};
  }
};

TEST_F(WireScreensTest, AnsiCallersSeeTheSameScreens) {
  struct Case {
    const char* what;
    const char* config;
    const char* keys;
  };
  const Case cases[] = {
      {"menu, chooser, a vote, its boxed results", "ViewUnanswered Yes\r\n", "\rV11\r\rQQ"},
      {"the fifteen-answer question", "ViewUnanswered Yes\r\n", "\rV21\r\rQQ"},
      {"results reviewed, an invalid answer", "ViewUnanswered Yes\r\n", "\rR1\r\rV19\r\rQQQ"},
      {"a question added", "", "\rABest pet?\rCat\rDog\r\rnYQ"},
      {"a caller who asked for UTF-8", "ViewUnanswered Yes\r\nSendUTF8\r\n", "\rV11\r\rQQ"},
  };
  DropCaller caller;
  caller.ansi = true;
  for (const Case& c : cases) {
    write_config(c.config);
    write_drop_file(caller);
    const auto [moved, plain] = both_ways(c.keys);
    EXPECT_LT(moved.size(), plain.size()) << c.what;
    const bool utf8 = std::string(c.config).find("UTF8") != std::string::npos;
    EXPECT_EQ(rendered_screens(moved, utf8), rendered_screens(plain, utf8)) << c.what;
  }
}

TEST_F(WireScreensTest, PlainCallersGetTheSameBytes) {
  write_config("ViewUnanswered Yes\r\n");
  write_drop_file({});
  const auto [moved, plain] = both_ways("\rV11\r\rR1\r\rQQ");
  EXPECT_EQ(moved, plain);
}

}  // namespace
