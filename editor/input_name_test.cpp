/*
 * Drives input_name with scripted keys on a fresh session per script and compares the returned
 * text and the screen separately, since the two differ in case. Normal endings must hide the
 * cursor and leave the editor running; the break-off keys must end it.
 */
#include "editor/input_name.h"

#include "editor/testing/editor_fixtures.h"

namespace {

using namespace editor_test;

struct NameCase {
  const char* name;
  std::size_t max;
  const char* script;
  const char* stored;
  const char* echo;  // what the screen shows from the input's start
};

// A hex escape swallows every hex digit after it, so the character following \x01 or \x84 must not
// be one; "p" and "x" are fine. In the full input case "c:\bbs d" is exactly 8 characters, so
// "ata" is dropped from both texts.
const NameCase name_cases[] = {
    {"a directory is capitalised as a name", 47, "c:\\bbs data{enter}", "C:\\bbs Data",
     "c:\\bbs data"},
    {"a full input drops the rest", 8, "c:\\bbs data{enter}", "C:\\bbs D", "c:\\bbs d"},
    {"upper case after a blank only", 47, "MY dB  x{enter}", "My Db  X", "MY dB  x"},
    {"backspace keeps the last key", 47, "ab{bs}c{enter}", "Ac", "ac"},
    {"backspace on nothing does nothing", 47, "{bs}{bs}x{enter}", "X", "x"},
    {"esc gives the empty text", 47, "poll{esc}", "", "poll"},
    {"extended keys and control codes are ignored", 47, "{left}{f1}\x01p{del}\to{enter}", "Po",
     "po"},
    {"other characters stay as typed", 8, "\x84x-1{enter}", "\x84x-1", "\x84x-1"},
};

TEST(InputName, KeyScripts) {
  for (const NameCase& c : name_cases) {
    SCOPED_TRACE(c.name);
    Session s;
    screen_set_window(s.editor.screen(), body_window);
    screen_goto(s.editor.screen(), 18, 11);
    add_script(s.console, c.script);
    std::string result = input_name(s.editor, c.max);
    EXPECT_EQ(result, c.stored);
    EXPECT_FALSE(s.editor.ended());
    // The padding needs an echo of at most 12 characters; a longer one would make the unsigned
    // subtraction wrap. The longest here has 11.
    EXPECT_EQ(body_text(s.editor.screen(), 18, 11, 12),
              c.echo + std::string(12 - std::string(c.echo).size(), ' '));
    EXPECT_EQ(body_attr(s.editor.screen(), 18, 11), attr(pc_black, pc_white));
    EXPECT_EQ(s.editor.screen().cursor, CursorShape::hidden);
    EXPECT_EQ(s.console.keys_left(), 0u);
  }
}

TEST(InputName, CtrlCAndF10EndTheEditorWithCode2) {
  for (const char* script : {"ab{ctrlc}x", "ab{f10}x"}) {
    SCOPED_TRACE(script);
    Session s;
    add_script(s.console, script);
    EXPECT_EQ(input_name(s.editor, 47), "");
    EXPECT_EQ(s.editor.exit_code, exit_broken_off);
    // The key left over is the "x" after the break-off key.
    EXPECT_EQ(s.console.keys_left(), 1u) << "no key is read after the end";
    // The exit leaves a clean screen with the cursor shown.
    EXPECT_EQ(body_row(s.editor.screen(), 1), "");
    EXPECT_EQ(s.editor.screen().cursor, CursorShape::underline);
  }
}

}  // namespace
