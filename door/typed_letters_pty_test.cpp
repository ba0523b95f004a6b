// A caller's own letters through the built door on a pseudo-terminal, under
// a host that passes the caller's keys raw and shows the door's CP437 as it
// is: a UTF-8 caller's typed accents and a UTF-8 name from the drop file are
// stored, echoed and shown in CP437; a CP437 caller's bytes stay as typed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "door/testing/door_call.h"
#include "platform/testing/pty_program.h"

namespace {

// Types `keys` and waits for `text` to follow the output seen so far (`at`),
// which then moves on to where `text` arrived.
::testing::AssertionResult answer(PtyProgram& door, const std::string& keys,
                                  const std::string& text, std::size_t& at) {
  door.send(keys);
  at = door.wait_for(text, at);
  if (at != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "never showed \"" << text << "\":\n" << door.output();
}

bool on_screen(const std::vector<ScreenRow>& screen, const std::string& text) {
  for (const ScreenRow& row : screen) {
    if (row.text.find(text) != std::string::npos) return true;
  }
  return false;
}

class TypedLettersTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  PtyProgram door;
  std::size_t at = 0;

  void start(const DropCaller& caller) {
    write_bytes(dir.file("DOOR.SYS"), door_sys_text(caller));
    ASSERT_TRUE(door.start(built_program("tallybox"), {"-D" + dir.path(), "-S" + dir.path()},
                           dir.path(), {}, dir.file("stderr")));
    at = door.wait_for("to continue.");
    ASSERT_NE(at, std::string::npos) << door.output();
    ASSERT_TRUE(answer(door, "\r", "Please Select", at));
    ASSERT_TRUE(answer(door, "A", "(blank line cancels)", at));
  }

  // After the last answer: no own answers, saved, back at the menu.
  void save_and_quit() {
    ASSERT_TRUE(answer(door, "\r", "add their own options?", at));
    ASSERT_TRUE(answer(door, "n", "save this new question?", at));
    ASSERT_TRUE(answer(door, "y", "Please Select", at));
    door.send("Q");
    EXPECT_EQ(door.wait_exit(), 0);
  }
};

TEST_F(TypedLettersTest, AUtf8CallersLettersAreStoredAndEchoedInCp437) {
  DropCaller caller;
  caller.ansi = true;
  start(caller);
  ASSERT_TRUE(answer(door, "Best café in town?", "town?", at));
  ASSERT_TRUE(answer(door, "\r", " 1: ", at));
  ASSERT_TRUE(answer(door, "Le Café\r", " 2: ", at));
  // On a slow line the rest of a letter comes well after its first byte.
  door.send("Br\xc3");
  ::usleep(80 * 1000);
  ASSERT_TRUE(answer(door, "\xbchaus\r", " 3: ", at));

  const std::vector<ScreenRow> screen = door.screen(dir.path());
  EXPECT_TRUE(on_screen(screen, "Best caf\x82 in town?")) << door.output();
  EXPECT_TRUE(on_screen(screen, " 1: Le Caf\x82"));
  EXPECT_TRUE(on_screen(screen, " 2: Br\x81haus"));
  EXPECT_EQ(door.output().find("\xc3\xa9"), std::string::npos) << "no UTF-8 echoed back";
  save_and_quit();

  const BoothRecord added = booth_at(read_bytes(dir.file("TALLYBOX.QST")), 0);
  EXPECT_EQ(field_text(added.question), "Best caf\x82 in town?");
  ASSERT_EQ(added.answer_count, 2);
  EXPECT_EQ(field_text(added.answers[0]), "Le Caf\x82");
  EXPECT_EQ(field_text(added.answers[1]), "Br\x81haus");
}

TEST_F(TypedLettersTest, ACp437CallersBytesStayAsTyped) {
  start({});
  // A lead byte alone is its CP437 letter once the escape time has passed:
  // it is echoed before anything else is typed.
  ASSERT_TRUE(answer(door, "caf\x82 \xc3", "\xc3", at));
  ASSERT_TRUE(answer(door,
                     "\xa9\xc3"
                     "a\r",
                     " 1: ", at));
  ASSERT_TRUE(answer(door, "Gr\x94\x81\r", " 2: ", at));
  ASSERT_TRUE(answer(door, "\xc3\r", " 3: ", at));
  const std::vector<ScreenRow> screen = door.screen(dir.path());
  EXPECT_TRUE(on_screen(screen,
                        "caf\x82 \xc3\xa9\xc3"
                        "a"))
      << door.output();
  EXPECT_TRUE(on_screen(screen, " 2: \xc3"));
  save_and_quit();

  const BoothRecord added = booth_at(read_bytes(dir.file("TALLYBOX.QST")), 0);
  EXPECT_EQ(field_text(added.question),
            "caf\x82 \xc3\xa9\xc3"
            "a");
  ASSERT_EQ(added.answer_count, 2);
  EXPECT_EQ(field_text(added.answers[0]), "Gr\x94\x81");
  EXPECT_EQ(field_text(added.answers[1]), "\xc3");
}

TEST_F(TypedLettersTest, AUtf8NameFromTheDropFileIsStoredAndShownInCp437) {
  DropCaller caller;
  caller.name = "Björn Åkesson";
  const std::string cp437_name =
      "Bj\x94rn \x8f"
      "kesson";
  start(caller);
  ASSERT_TRUE(answer(door, "Lunch?\r", " 1: ", at));
  ASSERT_TRUE(answer(door, "Soup\r", " 2: ", at));
  ASSERT_TRUE(answer(door, "Salad\r\r", "add their own options?", at));
  ASSERT_TRUE(answer(door, "n", "save this new question?", at));
  ASSERT_TRUE(answer(door, "y", "Please Select", at));
  ASSERT_TRUE(answer(door, "V", "[Screen 1]", at));
  ASSERT_TRUE(answer(door, "1", "Enter answer number", at));
  ASSERT_TRUE(answer(door, "1\r", "TOTAL:", at));
  EXPECT_TRUE(on_screen(door.screen(dir.path()), "Question created by " + cp437_name + " on"))
      << door.output();
  ASSERT_TRUE(answer(door, "\r", "You have voted on all", at));
  ASSERT_TRUE(answer(door, "\r", "Please Select", at));
  door.send("Q");
  EXPECT_EQ(door.wait_exit(), 0);

  EXPECT_EQ(field_text(voter_at(read_bytes(dir.file("TALLYBOX.USR")), 0).voter_name), cp437_name);
  EXPECT_EQ(field_text(booth_at(read_bytes(dir.file("TALLYBOX.QST")), 0).creator), cp437_name);

  const std::string command = "cd '" + dir.path() + "' && TZ=UTC '" +
                              built_program("tallyresults") +
                              "' --formats=text,html --out=. >results.out 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_bytes(dir.file("results.out"));
  EXPECT_NE(read_bytes(dir.file("TALLYBOX.txt")).find("Question created by " + cp437_name),
            std::string::npos)
      << "the text file is CP437";
  EXPECT_NE(read_bytes(dir.file("TALLYBOX.html")).find("by Björn Åkesson "), std::string::npos);
}

}  // namespace
