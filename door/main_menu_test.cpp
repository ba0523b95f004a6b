// Whole calls about the main menu: which commands are offered and which are
// refused under each switch and configuration.
#include "door/main_menu.h"

#include <gtest/gtest.h>

#include "door/testing/door_call.h"

namespace {

using MainMenuTest = DoorCall;

// One flag per switchable menu row. The test tables fill it by position, so a change in the order
// of the fields changes what each case expects.
struct Rows {
  bool add, remove, page, hangup;
};

// Finds each row by its wording, case included, in the raw output. A row whose text were split by
// a colour command would count as missing.
Rows menu_rows(const std::string& sent) {
  auto has = [&](const char* name) { return sent.find(name) != std::string::npos; };
  return {has("Add a New Question"), has("Deleted a Question"), has("Page Sysop"), has("Hangup")};
}

TEST_F(MainMenuTest, BuiltInMenuRowsFollowTheSwitches) {
  struct Case {
    const char* what;
    // Passed to the door as they stand, so a case can also try another spelling such as "/noque".
    std::vector<std::string> args;
    std::string config;
    bool sysop;
    Rows rows;
  };
  const Case cases[] = {
      {"no switches", {}, "", false, {true, false, true, true}},
      {"-NOQUE", {"-NOQUE"}, "", false, {false, false, true, true}},
      // The row for A ignores AllowAdd; the command obeys it.
      {"-NOQUE, AllowAdd Yes", {"-NOQUE"}, "AllowAdd Yes\r\n", false, {false, false, true, true}},
      {"-NOQUE as the sysop", {"/noque"}, "", true, {true, true, true, true}},
      {"-DEL", {"-DEL"}, "", false, {true, true, true, true}},
      {"-NOPAGE", {"-NOPAGE"}, "", false, {true, false, false, true}},
      {"-NOHANG", {"-NOHANG"}, "", false, {true, false, true, false}},
  };
  for (const Case& c : cases) {
    // Both files are written again for every case, even with an empty configuration; otherwise the
    // AllowAdd line of the third case would still be there in the fourth.
    write_config(c.config);
    DropCaller caller;
    // The caller becomes the sysop simply by having the sysop's name in the drop file.
    if (c.sysop) caller.name = caller.sysop;
    write_drop_file(caller);
    const CallResult call = play("\rQ", c.args);
    const Rows rows = menu_rows(call.sent);
    EXPECT_EQ(rows.add, c.rows.add) << c.what;
    EXPECT_EQ(rows.remove, c.rows.remove) << c.what;
    EXPECT_EQ(rows.page, c.rows.page) << c.what;
    EXPECT_EQ(rows.hangup, c.rows.hangup) << c.what;
    // No switch here takes away V or Q. Finding both also shows that the menu was drawn, so a
    // false flag above means a hidden row and not an empty screen.
    EXPECT_NE(call.sent.find("Vote on a Topic"), std::string::npos) << c.what;
    EXPECT_NE(call.sent.find("Return to the BBS"), std::string::npos) << c.what;
  }
}

TEST_F(MainMenuTest, RefusedCommandsOnlyRedrawTheMenu) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string config;
    std::string key;
    // The wording must differ from the menu's own row: "Add A Question" is the command, "Add a New
    // Question" the row, and only the first may be absent.
    const char* command_text;  // what the command would show
  };
  const Case cases[] = {
      {"G under -NOHANG", {"-NOHANG"}, "", "G", "Are you sure you wish to hangup?"},
      {"A under -NOQUE and AllowAdd No",
       {"-NOQUE"},
       "allowadd No ; no questions\r\n",
       "A",
       "Add A Question"},
      {"D without -DEL", {}, "", "D", "Delete A Question"},
      {"P under -NOPAGE", {"-NOPAGE"}, "", "P", "Reason for chat"},
  };
  for (const Case& c : cases) {
    write_config(c.config);
    write_drop_file({});
    const CallResult call = play("\r" + c.key + "Q", c.args);
    EXPECT_EQ(call.errorlevel, 0) << c.what;
    EXPECT_EQ(call.sent.find(c.command_text), std::string::npos) << c.what;
    // One prompt before the refused key and one after it; Q then ends the call. A count of 1 would
    // mean that the key itself had ended it.
    EXPECT_EQ(count_of(call.sent, "Please Select ("), 2) << c.what;
  }
}

TEST_F(MainMenuTest, AWorksUnderNoQueWhileAllowAddSaysYes) {
  write_drop_file({});
  // The lower-case key works too. The Enter after it leaves the question text empty, which leads
  // back to the menu for Q.
  const CallResult call = play("\ra\rQ", {"-NOQUE"});
  EXPECT_NE(call.sent.find("Add A Question"), std::string::npos);
}

TEST_F(MainMenuTest, MenuScreenFileListsTheDisabledCommands) {
  write_bytes(dir.file("TLYMENU.ANS"), "SYSOP'S OWN MENU\r\n");
  const CallResult local = play_local("Ann Caller", "\rq");
  const std::string shown = without_controls(local.sent);
  // Each disabled letter brings its own comma, hence the one after P. D is listed for want of
  // -DEL, P because the call is local.
  EXPECT_NE(shown.find("SYSOP'S OWN MENU\r\n                              Tallybox Version 2.00"
                       "\n\r\n\r         Disabled Commands: D,P,\n\r"),
            std::string::npos);
  EXPECT_EQ(shown.find("Vote on a Topic"), std::string::npos);
  EXPECT_EQ(local.errorlevel, 0);

  write_drop_file({});
  // With -DEL and a caller from a drop file nothing is disabled, yet the heading is still sent,
  // with an empty list.
  const CallResult all = play("\rQ", {"-DEL"});
  EXPECT_NE(without_controls(all.sent).find("Disabled Commands: \n\r"), std::string::npos);
}

TEST_F(MainMenuTest, OnlyARipMenuScreenStillReplacesTheBuiltInMenu) {
  write_bytes(dir.file("tlymenu.rip"), "!|RIP\r\n");
  write_drop_file({});
  const CallResult call = play("\rQ");
  // This heading belongs to the sysop's own screen, so it tells which menu was used even when the
  // screen's content is not looked at.
  EXPECT_NE(call.sent.find("Disabled Commands: "), std::string::npos);
  EXPECT_EQ(call.sent.find("Vote on a Topic"), std::string::npos);
}

TEST_F(MainMenuTest, PlainCallersGetThePlainBannerAndThePromptShowsTheMinutes) {
  DropCaller caller;
  caller.minutes = 37;
  write_drop_file(caller);
  const CallResult call = play("\rQ");
  const std::string rule(79, '-');
  EXPECT_NE(call.sent.find("\n\r" + rule +
                           "\n\r                          Kestrel(TM)  BBS Voting "
                           "Door  V2.00\n\r\n\r" +
                           rule + "\n\r                            "),
            std::string::npos);
  // The two backspaces put the cursor on the blank between the brackets, where the key is echoed.
  EXPECT_NE(call.sent.find("\n\r     Please Select (37 mins) [ ]\b\b"), std::string::npos);
  // No colour reaches a caller without ANSI or AVATAR.
  EXPECT_EQ(call.sent.find('\033'), std::string::npos);
  // Backquotes enclose the kit's colour names, as in `bright red`; one in the output would be
  // markup sent as text.
  EXPECT_EQ(call.sent.find('`'), std::string::npos);
}

TEST_F(MainMenuTest, AnAvatarOnlyCallerGetsThePlainBannerButTheBoxedScreens) {
  // The values stand in the order of the CustomFileLine entries below: N answers ANSI, Y answers
  // AVATAR, and 30 is the minutes left.
  write_bytes(dir.file("caller.txt"), "Ann Caller\r\n38400\r\nN\r\nY\r\n10\r\n30\r\n");
  write_config(
      "CustomFileName caller.txt\r\nCustomFileLine UserName\r\nCustomFileLine ModemBPS\r\n"
      "CustomFileLine ANSI\r\nCustomFileLine AVATAR\r\nCustomFileLine Security\r\n"
      "CustomFileLine MinutesLeft\r\n");
  write_booths({make_booth("Lunch?", {"Soup"}, {1})});
  const CallResult call = play("\rV1Q\rQ");
  EXPECT_EQ(call.errorlevel, 0);
  EXPECT_EQ(call.sent.find('\033'), std::string::npos);  // AVATAR, never ANSI
  // Ctrl-V Ctrl-A is AVATAR's command to set the colour.
  EXPECT_NE(call.sent.find("\026\001"), std::string::npos);
  const std::string shown = without_controls(call.sent);
  EXPECT_NE(shown.find("Kestrel(TM)  BBS Voting Door  V2.00"), std::string::npos);
  EXPECT_EQ(shown.find("Tallybox V2.00"), std::string::npos);
  // Code page 437 line drawing: the box's top edge, two corners with 63 double bars between them.
  EXPECT_NE(shown.find("     \311" + std::string(63, '\315') + "\273"), std::string::npos);
  EXPECT_NE(shown.find("\n\r     \272  01.   Soup"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(MainMenuTest, EveryRowOfTheBuiltInMenuHasItsShadowInTheSameColumn) {
  write_drop_file({});
  const CallResult call = play("\rQ");
  const std::string shown = without_controls(call.sent);
  const std::string shadow = "\337\337\337";
  std::vector<std::size_t> columns;
  // Moving on by one byte makes a run of four blocks count twice, in neighbouring columns, so the
  // checks below also hold each shadow to exactly three.
  for (std::size_t at = shown.find(shadow); at != std::string::npos;
       at = shown.find(shadow, at + 1)) {
    // Lines end in "\n\r", so column 0 follows the last '\r'. With none before it, npos + 1 wraps
    // to 0, the start of the output.
    const std::size_t row_start = shown.rfind('\r', at) + 1;
    columns.push_back(at - row_start);
  }
  // Must stop the test on failure, since columns[0] is read next. D has no row without -DEL.
  ASSERT_EQ(columns.size(), 6u) << "V, R, A, P, G and Q";
  for (std::size_t column : columns) EXPECT_EQ(column, columns[0]);
}

TEST_F(MainMenuTest, ThePagesAnswerStaysUntilTheCallerPressesEnter) {
  std::string hours;
  for (const char* day :
       {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}) {
    hours +=
        std::string(day) + "PagingHours 0:00 0:00\r\n";  // the whole day, whenever the test runs
  }
  write_config(hours + "PageDuration 2\r\n");
  write_drop_file({});
  // "why" is the reason for the page, ended by the first Enter; the second answers the pause, and
  // Q reaches the menu.
  const CallResult call = play("\rPwhy\r\rQ");
  const std::string shown = without_controls(call.sent);
  const std::size_t answer = shown.find("does not appear to be available right now.");
  ASSERT_NE(answer, std::string::npos) << shown;
  // Searching from the answer onwards passes over any earlier pause, and below over the menu
  // prompt at which P was pressed.
  const std::size_t pause = shown.find("Press [ENTER] to continue.", answer);
  ASSERT_NE(pause, std::string::npos) << shown;
  EXPECT_LT(pause, shown.find("Please Select (", answer));
  EXPECT_EQ(call.errorlevel, 0);
}

}  // namespace
