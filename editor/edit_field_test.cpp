#include "editor/edit_field.h"

#include <cstring>

#include "editor/testing/editor_fixtures.h"

namespace {

using namespace editor_test;

constexpr int field_x = 13;  // body column of the field
constexpr int field_y = 3;

struct FieldRun {
  std::string text;  // the caller's array afterwards
  std::size_t returned = 0;
  std::vector<int> p_at_wait;              // cursor position in the text at every key wait
  std::vector<std::string> shown_at_wait;  // the field's cells at every key wait
  TextScreen after;
};

FieldRun run_field(const std::string& initial, std::size_t width, const std::string& script) {
  Session s;
  screen_set_window(s.editor.screen(), body_window);
  screen_goto(s.editor.screen(), field_x, field_y);
  add_script(s.console, script);
  FieldRun run;
  s.console.on_wait = [&](const TextScreen& screen) {
    run.p_at_wait.push_back(screen.cursor_x - field_x);
    run.shown_at_wait.push_back(body_text(screen, field_x, field_y, static_cast<int>(width)));
  };
  char buffer[128] = {};
  initial.copy(buffer, sizeof buffer - 1);
  run.returned = edit_field(s.editor, buffer, width);
  run.text = buffer;
  run.after = s.editor.screen();
  EXPECT_EQ(s.console.keys_left(), 0u);
  return run;
}

struct FieldCase {
  const char* name;
  const char* initial;
  std::size_t width;
  const char* script;
  const char* result;
};

// Each script ends the edit; the caller's text and the field afterwards are
// checked, and the field as shown before the last key must already show the
// edited text (Enter and Esc rewrite the whole field and would hide a wrong
// redraw).
const FieldCase field_cases[] = {
    {"backspace twice then esc keeps the text", "Yes", 30, "{end}{bs}{bs}{esc}", "Yes"},
    {"a character in a full field is dropped", "123456789012345678901234567890", 30,
     "{end}x{enter}", "123456789012345678901234567890"},
    {"overwrite mode replaces", "abc", 30, "{ins}x{enter}", "xbc"},
    {"insert mode inserts", "abc", 30, "x{enter}", "xabc"},
    {"insert into a full field is refused", "abc", 3, "{right}x{enter}", "abc"},
    {"ctrl-end cuts from the cursor", "abcdef", 30, "{right}{right}{cend}{enter}", "ab"},
    {"ctrl-home cuts before the cursor", "abcdef", 30, "{right}{right}{chome}{enter}", "cdef"},
    {"del removes under the cursor", "abcdef", 30, "{right}{del}{enter}", "acdef"},
    {"del at the end does nothing", "abc", 30, "{end}{del}{enter}", "abc"},
    {"backspace in the middle", "abcdef", 30, "{right}{right}{bs}{enter}", "acdef"},
    {"backspace at the start does nothing", "abc", 30, "{bs}{enter}", "abc"},
    {"letters equal to scan codes are letters", "", 30, "GKMORSstuw{enter}", "GKMORSstuw"},
    {"control codes are not characters", "", 30, "a\x01\tb\x1a{ctrlc}c{enter}", "abc"},
    {"other extended keys are ignored", "ab", 30, "{f1}{pgdn}{up}x{enter}", "xab"},
    {"typing past the end appends", "ab", 30, "{end}cd{left}{left}{ins}XY{enter}", "abXY"},
};

TEST(EditField, KeyScripts) {
  for (const FieldCase& c : field_cases) {
    SCOPED_TRACE(c.name);
    FieldRun run = run_field(c.initial, c.width, c.script);
    EXPECT_EQ(run.text, c.result);
    EXPECT_EQ(run.returned, std::strlen(c.result));
    int width = static_cast<int>(c.width);
    std::string padded = c.result + std::string(c.width - std::strlen(c.result), ' ');
    EXPECT_EQ(body_text(run.after, field_x, field_y, width), padded);
    if (std::string(c.script).ends_with("{enter}")) {
      EXPECT_EQ(run.shown_at_wait.back(), padded) << "the field before Enter";
    }
    // The field is left white on blue, the cursor hidden just after it.
    for (int x = field_x; x < field_x + width; ++x)
      EXPECT_EQ(body_attr(run.after, x, field_y), attr(pc_blue, pc_white)) << "column " << x;
    EXPECT_EQ(body_attr(run.after, field_x + width, field_y), default_attribute);
    EXPECT_EQ(screen_where_x(run.after), field_x + width);
    EXPECT_EQ(run.after.cursor, CursorShape::hidden);
  }
}

TEST(EditField, FieldIsYellowOnMagentaWithTheCursorShownWhileEditing) {
  Session s;
  screen_set_window(s.editor.screen(), body_window);
  screen_goto(s.editor.screen(), field_x, field_y);
  add_script(s.console, "{enter}");
  char text[32] = "abc";
  edit_field(s.editor, text, 30);
  const TextScreen& editing = s.snapshots.front();
  EXPECT_EQ(body_text(editing, field_x, field_y, 31), "abc" + std::string(27, ' ') + " ");
  for (int x = field_x; x < field_x + 30; ++x)
    EXPECT_EQ(body_attr(editing, x, field_y), attr(pc_magenta, pc_yellow)) << x;
  EXPECT_EQ(editing.cursor, CursorShape::underline);
  EXPECT_EQ(screen_where_x(editing), field_x);
}

TEST(EditField, WordMovesStopOnTheBlankBetweenWords) {
  // Cursor positions seen at each wait for a code: an extended key is two
  // codes, so every position after one shows twice.
  FieldRun left = run_field("abc def", 30, "{end}{cleft}{cleft}{enter}");
  EXPECT_EQ(left.p_at_wait, (std::vector<int>{0, 0, 7, 7, 3, 3, 0}));
  FieldRun right = run_field("abc def", 30, "{cright}{cright}{cright}{enter}");
  EXPECT_EQ(right.p_at_wait, (std::vector<int>{0, 0, 3, 3, 7, 7, 7}));
  FieldRun home = run_field("abcdef", 30, "{right}{right}{chome}{enter}");
  EXPECT_EQ(home.p_at_wait.back(), 0);
}

TEST(EditField, TextLongerThanTheFieldIsEditedCutAndEscKeepsItWhole) {
  FieldRun enter = run_field("abcdefgh", 5, "{end}{enter}");
  EXPECT_EQ(enter.text, "abcde");
  EXPECT_EQ(enter.p_at_wait.back(), 5);
  FieldRun esc = run_field("abcdefgh", 5, "{bs}{esc}");
  EXPECT_EQ(esc.text, "abcdefgh");
  EXPECT_EQ(esc.returned, 8u);
  // Nothing is written past the field.
  EXPECT_EQ(body_text(esc.after, field_x, field_y, 6), "abcde ");
}

}  // namespace
