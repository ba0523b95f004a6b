// A record's text may hold any byte: another system's question, a booth file
// edited by hand, a board from an old version. On every screen that shows
// one, its control codes reach the caller as the PC's glyphs (UTF-8 callers)
// or "?" (everyone else), never as bytes the caller's terminal would obey:
// an ESC sequence that clears the screen, sets the window title or asks the
// terminal to answer, a bell, a form feed, a DOS end of file, a line end.
#include <gtest/gtest.h>

#include "door/testing/door_call.h"

namespace {

struct Caller {
  const char* label;
  bool ansi;
  bool utf8;
};

const Caller Callers[] = {
    {"CP437 plain", false, false},
    {"CP437 ANSI", true, false},
    {"UTF-8 ANSI", true, true},
};

// Each control code the records below hold, as a UTF-8 caller must see it.
std::string glyph(char c) {
  switch (c) {
    case '\x07':
      return "\u2022";
    case '\x0a':
      return "\u25d9";
    case '\x0c':
      return "\u2640";
    case '\x0d':
      return "\u266a";
    case '\x1a':
      return "\u2192";
    case '\x1b':
      return "\u2190";
    default:
      return std::string(1, c);
  }
}

// How `text` must reach the caller.
std::string as_shown(const std::string& text, bool utf8) {
  std::string out;
  for (char c : text) {
    const bool control = static_cast<unsigned char>(c) < 0x20;
    out += !control ? std::string(1, c) : utf8 ? glyph(c) : "?";
  }
  return out;
}

class RecordControlsTest : public DoorCall {
 protected:
  const std::string question = "Q\x1b[2J\x1b]0;owned\x07\x0c\x1a\r\nZ";
  const std::string answer = "A\x1b[6n\x07\x0c\x1a\r\nB";
  const std::string creator = "C\x1b[5m\x07\r\nD";

  // Pieces of the texts above that only a raw copy of them would send: the
  // door's own output never holds them.
  const std::vector<std::string> raw_pieces = {
      "\x1b]0;owned", "owned\x07", "\x1b[6n", "\x1b[5m", "\x1a", "\x07", "\r\nZ", "\r\nB", "\r\nD",
  };

  void SetUp() override {
    DoorCall::SetUp();
    BoothRecord record = make_booth(question, {answer.c_str(), "Plain"}, {1, 0});
    set_field_text(record.creator, creator);
    write_booths({record});
  }

  CallResult play_as(const Caller& caller, const std::string& keys,
                     std::vector<std::string> extra = {}) {
    DropCaller drop;
    drop.ansi = caller.ansi;
    drop.name = "Sam Sysop";  // the sysop may delete and is asked everything
    write_drop_file(drop);
    write_config(std::string("ViewUnanswered Yes\r\n") + (caller.utf8 ? "SendUTF8\r\n" : ""));
    return play(keys, std::move(extra));
  }

  // Every text is shown neutralised, and nothing of it arrives raw.
  void expect_shown(const Caller& caller, const CallResult& call,
                    const std::vector<std::string>& texts) {
    const std::string screen = without_controls(call.sent);
    for (const std::string& text : texts) {
      EXPECT_NE(screen.find(as_shown(text, caller.utf8)), std::string::npos)
          << caller.label << ": " << as_shown(text, false) << "\n"
          << call.sent;
    }
    for (const std::string& piece : raw_pieces) {
      EXPECT_EQ(call.sent.find(piece), std::string::npos)
          << caller.label << ": " << as_shown(piece, false);
    }
    if (!caller.ansi) {
      EXPECT_EQ(call.sent.find('\x1b'), std::string::npos) << caller.label;
    }
  }
};

TEST_F(RecordControlsTest, Chooser) {
  for (const Caller& caller : Callers) {
    const CallResult call = play_as(caller, "\rV\r\rQQ");
    expect_shown(caller, call, {"1. " + question});
  }
}

TEST_F(RecordControlsTest, VotingScreen) {
  for (const Caller& caller : Callers) {
    const CallResult call = play_as(caller, "\rV1\r\rQQ");
    expect_shown(caller, call, {question, answer});
    if (caller.ansi && !caller.utf8) {
      // One column a character: the box keeps its right border in place.
      const std::string row = as_shown(question, false);
      EXPECT_NE(without_controls(call.sent).find("\272 " + row + std::string(62 - row.size(), ' ') +
                                                 "\272"),
                std::string::npos);
    }
  }
}

TEST_F(RecordControlsTest, Results) {
  for (const Caller& caller : Callers) {
    const CallResult call = play_as(caller, "\rR1\r\rQQ");
    // The boxed layout does not show the creator.
    std::vector<std::string> texts = {question, answer};
    if (!caller.ansi) texts.push_back("Question created by " + creator);
    expect_shown(caller, call, texts);
  }
  // The log is read in terminals too.
  for (const std::string& line : log_texts()) {
    EXPECT_EQ(line.find_first_of("\x07\x0c\x1a\x1b\r\n"), std::string::npos) << line;
  }
}

TEST_F(RecordControlsTest, DeleteConfirmation) {
  for (const Caller& caller : Callers) {
    const CallResult call = play_as(caller, "\rD1N\r\rQQ", {"-DEL"});
    expect_shown(caller, call, {"   " + question});
  }
}

TEST_F(RecordControlsTest, AddQuestionEchoesNoControls) {
  // What a caller types is the next record's text: the controls in it are
  // neither echoed nor stored.
  for (const Caller& caller : Callers) {
    write_booths({});
    const CallResult call = play_as(caller, "\rAN\x07\x0c\x1aW\rY\x1b[6n\x07\x1aS\r\rnnY\r\rQQ");
    EXPECT_NE(call.sent.find("NW"), std::string::npos) << caller.label;
    EXPECT_NE(call.sent.find("YS"), std::string::npos) << caller.label;
    for (char c : {'\x07', '\x1a'}) {
      EXPECT_EQ(call.sent.find(c), std::string::npos) << caller.label << int(c);
    }
    const std::string bytes = read_bytes(booth_file());
    ASSERT_EQ(bytes.size(), BoothRecordSize) << caller.label;
    const BoothRecord added = booth_at(bytes, 0);
    for (std::string_view text : {field_text(added.question), field_text(added.answers[0])}) {
      for (char c : text) {
        EXPECT_GE(static_cast<unsigned char>(c), 0x20) << caller.label << ": " << text;
      }
    }
  }
}

}  // namespace
