// Text callers type (questions, answers, creators' names) is shown as typed
// on every screen: a backquote in it is a character, never the start of one
// of the door's colour descriptions, so boxes keep their borders and the
// door's colours stay the door's.
#include "door/door_screen.h"
#include "door/testing/door_call.h"

namespace {

class CallerTextTest : public DoorCall {
 protected:
  const std::string question = "Odd `red one";
  const std::string answer = "x `bright";
  const std::string creator = "Ann `blue` Caller";

  void SetUp() override {
    DoorCall::SetUp();
    BoothRecord record = make_booth(question, {answer.c_str(), "y"}, {1, 0});
    set_field_text(record.creator, creator);
    write_booths({record});
    write_config("ViewUnanswered Yes\r\n");
  }

  // A row of a box: its left border, then exactly `inside` characters, then
  // the right border and the shadow.
  static bool has_box_row(const std::string& shown, const std::string& start, int inside) {
    const std::size_t at = shown.find("\272" + start);
    if (at == std::string::npos) return false;
    return shown.compare(at + 1 + inside, 3, "\272\261\261") == 0;
  }
};

TEST_F(CallerTextTest, EveryScreenShowsBackquotesAsTyped) {
  struct Case {
    const char* screen;
    bool ansi;
    const char* keys;
    std::vector<std::string> texts;  // each must appear, as typed
  };
  const std::string plain_answer = answer + std::string(30 - answer.size(), ' ');
  const std::vector<Case> cases = {
      {"chooser", false, "\rV", {"1. " + question + "\n\r"}},
      {"voting screen, plain", false, "\rV1", {" Question: " + question, " 01.  " + answer}},
      {"results, plain",
       false,
       "\rR1\r",
       {question + "\n\r", "Question created by " + creator + " on ", plain_answer + "  1  "}},
      {"delete confirmation",
       false,
       "\rD1N\r",
       {"Are you sure you want to delete the question:\n\r   " + question + "\n\r"}},
  };
  for (const Case& c : cases) {
    DropCaller caller;
    caller.ansi = c.ansi;
    caller.name = "Sam Sysop";  // the sysop may delete
    write_drop_file(caller);
    const CallResult call = play(std::string(c.keys) + "\r\rQQ");
    const std::string shown = without_controls(call.sent);
    for (const std::string& text : c.texts) {
      EXPECT_NE(shown.find(text), std::string::npos) << c.screen << ": " << text << "\n" << shown;
    }
  }
}

TEST_F(CallerTextTest, BoxedScreensKeepTheirBordersAroundBackquotes) {
  DropCaller caller;
  caller.ansi = true;
  write_drop_file(caller);
  // The voting box (question and answer rows), then the boxed results.
  const CallResult voting = play("\rV1\r\rQQ");
  const std::string shown = without_controls(voting.sent);
  EXPECT_TRUE(has_box_row(shown, " " + question, 63)) << shown;
  EXPECT_TRUE(has_box_row(shown, "  01.   " + answer, 63)) << shown;

  const CallResult results = play("\rR1\r\rQQ");
  const std::string boxed = without_controls(results.sent);
  EXPECT_TRUE(has_box_row(boxed, " " + question, 63)) << boxed;
  EXPECT_NE(boxed.find("\272 " + answer + std::string(30 - answer.size(), ' ') + "  1"),
            std::string::npos)
      << boxed;
}

}  // namespace
