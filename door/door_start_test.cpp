// Whole calls about start-up and the end of a call: the log, the database,
// the logon screen, registering the caller, manager rights, the exits.
#include "door/door_start.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "door/testing/door_call.h"

namespace {

using DoorStartTest = DoorCall;
using Lines = std::vector<std::string>;

// The first ENTER answers the banner's prompt and Q leaves the menu. No logon screen is found, so
// no earlier prompt needs a key of its own.
TEST_F(DoorStartTest, AQuickQuitLogsTheCallAndRegistersTheCaller) {
  const CallResult call = play_local("Ann Caller", "\rQ");
  EXPECT_EQ(call.errorlevel, 0);
  EXPECT_FALSE(call.hung_up);
  EXPECT_EQ(call.cwd_after, start_dir);
  EXPECT_NE(call.console.find("\n\r \376 Running Local Mode...\n\r"), std::string::npos);
  EXPECT_NE(call.console.find("\n\r   Please Enter Your Name > "), std::string::npos);
  EXPECT_NE(call.sent.find("Tallybox - Online BBS Voting Door Ver 2.00\n\r"), std::string::npos);
  EXPECT_EQ(log_texts(),
            (Lines{"HEADER", "Ann Caller entering door",
                   "Using Default database file TALLYBOX.USR & TALLYBOX.QST",
                   "Unable to located TALLYBOX logon screen file.",
                   "User has voted on 0 question(s)", "Exiting door with errorlevel 0"}));
  EXPECT_EQ(read_bytes(voter_file()), voter_bytes(make_voter("Ann Caller")));
}

// Of two data directories whose names differ only in letter case, the one
// the sysop typed is used.
TEST_F(DoorStartTest, TheDataDirectoryIsTheOneSpelledAsTyped) {
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("data")));
  // create_directory returns false for a name that is already there, so on a disk that ignores
  // letter case the test stops here instead of comparing a directory with itself.
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("DATA")));
  CallResult call = play_args("\rQ", {"-LOCAL", "-D" + dir.file("data")}, "Ann Caller\r");
  EXPECT_EQ(call.errorlevel, 0);
  EXPECT_TRUE(file_exists(dir.file("data/TALLYBOX.USR")));
  EXPECT_FALSE(file_exists(dir.file("DATA/TALLYBOX.USR")));
}

TEST_F(DoorStartTest, HangUpOnlyAfterYes) {
  write_drop_file({});
  // ENTER passes the banner, G then N falls back to the menu, and the second G with Y hangs up.
  // The two prompts counted below prove that N did not end the call.
  const CallResult call = play("\rGNGY");
  EXPECT_EQ(call.errorlevel, 0);
  EXPECT_TRUE(call.hung_up);
  EXPECT_EQ(count_of(call.sent, "\n\rAre you sure you wish to hangup? (Y/N) "), 2);
  EXPECT_EQ(log_texts().back(), "Exiting door with errorlevel 0");
}

TEST_F(DoorStartTest, SecondaryDatabaseNamesItsFilesAndLogsTwoLines) {
  write_bytes(dir.file("TALLYBOX.ASC"), "Default logon screen\r\n");
  // One ENTER after the logon screen, one after the banner.
  const CallResult call = play_local("Ann Caller", "\r\rQ", {"-Pmyvote.qst"});
  EXPECT_EQ(call.errorlevel, 0);
  // The typed "myvote.qst" has to come out in capitals and without its extension, because
  // choose_database adds .USR and .QST to the name.
  EXPECT_TRUE(file_exists(dir.file("MYVOTE.USR")));
  EXPECT_FALSE(file_exists(voter_file()));
  // MYVOTE has no logon screen of its own: the default one is shown.
  EXPECT_NE(
      without_controls(call.sent).find("Default logon screen\r\nPress [ENTER] to continue.\n\r"),
      std::string::npos)
      << "the logon screen waits before the banner clears it";
  EXPECT_EQ(
      log_texts(),
      (Lines{"HEADER", "Ann Caller entering door", "Using secondary database file", "MYVOTE.BBS",
             "User has voted on 0 question(s)", "Exiting door with errorlevel 0"}));
}

TEST_F(DoorStartTest, AnEmptyDatabaseNameUsesTheDefaultDatabase) {
  play_local("Ann Caller", "\rQ", {"-P"});
  EXPECT_TRUE(file_exists(voter_file()));
  EXPECT_FALSE(file_exists(dir.file(".USR")));
  EXPECT_EQ(log_texts()[2], "Using Default database file TALLYBOX.USR & TALLYBOX.QST");
}

TEST_F(DoorStartTest, ACallerWhoCannotBeRegisteredEndsTheCallWithErrorlevelOne) {
  std::string full;
  // The loop fills the file up to MaxVoterRecords with V0, V1 and so on, so Ann Caller can neither
  // be found nor added and register_voter returns 0.
  for (int i = 0; i < MaxVoterRecords; ++i)
    full += voter_bytes(make_voter("V" + std::to_string(i)));
  write_bytes(voter_file(), full);
  // One ENTER is enough: it answers the prompt after the error, and the call ends before the
  // banner and the menu.
  const CallResult call = play_local("Ann Caller", "\r");
  EXPECT_EQ(call.errorlevel, 1);
  EXPECT_FALSE(call.hung_up);
  EXPECT_NE(call.sent.find("Unable to access user file. File may be locked or full.\n\r"),
            std::string::npos);
  EXPECT_NE(without_controls(call.sent).find("Press [ENTER] to continue.\n\r"), std::string::npos);
  EXPECT_EQ(call.sent.find("Online BBS Voting Door"), std::string::npos);
  const Lines log = log_texts();
  // size() is unsigned, so with fewer than two lines the index below would wrap round to a huge
  // number; the assertion stops the test first.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "User has voted on 0 question(s)");
  EXPECT_EQ(log.back(), "Exiting door with errorlevel 1");
  EXPECT_EQ(read_bytes(voter_file()).size(), full.size());
}

TEST_F(DoorStartTest, ManagerRightsByExactSysopNameOrByEqualSecurityLevel) {
  struct Case {
    const char* what;
    DropCaller caller;
    std::vector<std::string> args;
    bool privileged;
  };
  DropCaller sysop;
  sysop.name = "Sam Sysop";
  DropCaller other_case = sysop;
  other_case.name = "SAM SYSOP";
  DropCaller level_0, level_100, level_101;
  level_0.security = 0;
  level_100.security = 100;
  level_101.security = 101;
  // Names that come out empty once their control characters are left out.
  DropCaller nameless;
  nameless.name = "\x7f";
  nameless.sysop = "\x7f";
  // The rows separate the rules of caller_is_privileged: the names must match exactly and not be
  // empty, -C0 is a real level and differs from no -C, and the level must be equal, so 101 gains
  // nothing from -C100.
  const Case cases[] = {
      {"an empty name and an empty sysop name", nameless, {}, false},
      {"the sysop by name", sysop, {}, true},
      {"the sysop's name in other letter case", other_case, {}, false},
      {"any level without -C", level_100, {}, false},
      {"-C0 and level 0", level_0, {"-C0"}, true},
      {"-C100 and level 100", level_100, {"-C100"}, true},
      {"-C100 and level 101", level_101, {"-C100"}, false},
  };
  for (const Case& c : cases) {
    write_drop_file(c.caller);
    const CallResult call = play("\rQ", c.args);
    EXPECT_EQ(call.errorlevel, 0) << c.what;
    // The built-in menu offers D only to managers (without -DEL).
    EXPECT_EQ(call.sent.find("Deleted a Question") != std::string::npos, c.privileged) << c.what;
  }
}

TEST_F(DoorStartTest, DataDirectoryFromTheEnvironmentOrTheStartDirectory) {
  ScratchDir other;
  ::setenv("tally", dir.path().c_str(), 1);
  // Without -D, data_dir_from_environment decides. The door starts in other, so a voter file in
  // dir shows that the variable won over the start directory.
  play_args("\rQ", {"-LOCAL"}, "Ann\r", OpenWaitStandardSeconds, other.path());
  EXPECT_TRUE(file_exists(voter_file()));
  ::unsetenv("tally");

  const CallResult call =
      play_args("\rQ", {"-LOCAL"}, "Ann\r", OpenWaitStandardSeconds, other.path());
  EXPECT_TRUE(file_exists(other.file("TALLYBOX.USR")));
  EXPECT_NE(call.console.find("\n\r \376 No Environment directory Nor command line directory "
                              "found,\n\r   use default directory " +
                              other.path()),
            std::string::npos);
  EXPECT_EQ(call.cwd_after, other.path());
}

TEST_F(DoorStartTest, CarrierLostDuringAVoteStillEndsThroughTheBeforeExitStep) {
  write_booths({make_booth("Lunch?", {"Soup", "Salad"})});
  write_drop_file({});
  const CallResult call = play("\rV1");  // the line drops on the voting screen
  EXPECT_EQ(call.errorlevel, 1);
  EXPECT_EQ(call.cwd_after, start_dir);
  const Lines log = log_texts();
  ASSERT_GE(log.size(), 2u);
  // This line comes from door_before_exit and stands before the kit's carrier line, so the hook
  // runs on this way out too. The count is 0 because no answer was picked.
  EXPECT_EQ(log[log.size() - 2], "User has voted on 0 question(s)");
  EXPECT_EQ(log.back(), "Carrier lost, exiting door");
}

TEST_F(DoorStartTest, LogFileNameHasNoEffectAndDisableLoggingWritesNoLog) {
  write_drop_file({});
  // run_door sets log_file_name itself once kit_init has returned, so a name from the
  // configuration cannot last.
  write_config("LogFileName OTHER.LOG\r\n");
  play("\rQ");
  EXPECT_TRUE(file_exists(log_file()));
  EXPECT_FALSE(file_exists(dir.file("OTHER.LOG")));

  ::unlink(log_file().c_str());
  // The keyword counts by itself: even with the value No, no log is expected. The first call's log
  // is deleted above so that it cannot be taken for a new one.
  write_config("DisableLogging No\r\n");
  const CallResult call = play("\rQ");
  EXPECT_EQ(call.errorlevel, 0);
  EXPECT_FALSE(file_exists(log_file()));
}

TEST_F(DoorStartTest, TheLogIsNamedByTheNodeNumber) {
  // The format TALLY%03d.LOG pads to three digits but does not cut: node 12 gives TALLY012.LOG and
  // node 1000 gives TALLY1000.LOG.
  for (int node : {12, 1000}) {
    DropCaller caller;
    caller.node = node;
    write_drop_file(caller);
    play("\rQ");
    EXPECT_TRUE(file_exists(log_file(node))) << node;
    EXPECT_EQ(log_texts(node).back(), "Exiting door with errorlevel 0") << node;
  }
  EXPECT_TRUE(file_exists(dir.file("TALLY1000.LOG")));
}

TEST_F(DoorStartTest, LocalModeTwiceAsksTwiceAndTheSecondNameCounts) {
  const CallResult call =
      play_args("\rQ", {"-LOCAL", "-D" + dir.path(), "/local"}, "First Name\rSecond Name\r");
  EXPECT_EQ(count_of(call.console, "Please Enter Your Name > "), 2);
  // The file holds a single record, so the first name was replaced before register_voter ran, not
  // registered beside the second.
  EXPECT_EQ(read_bytes(voter_file()), voter_bytes(make_voter("Second Name")));
}

TEST_F(DoorStartTest, ALocalNameIsCutToThirtyCharacters) {
  play_local(std::string(40, 'x'), "\rQ");
  // ask_local_name reads into 256 bytes, so all 40 characters fit there and its buffer is not what
  // shortens the name to 30.
  EXPECT_EQ(read_bytes(voter_file()), voter_bytes(make_voter(std::string(30, 'x'))));
}

}  // namespace
