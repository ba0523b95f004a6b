/*
 * Tests tallymaint at two levels. The MaintCommandLine tests call the parsing functions directly
 * with tables of arguments and expected results. The Maint tests run the whole program in-process
 * through run_in, which sets up the environment and the current directory, captures the console
 * and hands back its text. Both of these belong to the whole process, so run_in clears TALLY and
 * goes back to the earlier directory before it returns.
 */
#include "maint/maint.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "maint/maint_command.h"
#include "platform/dos_dir.h"
#include "platform/dos_file.h"
#include "tools/testing/tool_fixtures.h"

namespace {

TEST(MaintCommandLine, ParameterIsPackOrResetInAnyCase) {
  // The invalid rows are near misses: a word too long, one too short, none at all, and one with a
  // character in front. They fail if the comparison ever accepts a mere prefix.
  const std::pair<const char*, MaintCommand> cases[] = {
      {"pack", MaintCommand::pack},     {"PACK", MaintCommand::pack},
      {"Pack", MaintCommand::pack},     {"reset", MaintCommand::reset},
      {"ReSeT", MaintCommand::reset},   {"PACKER", MaintCommand::invalid},
      {"PAC", MaintCommand::invalid},   {"", MaintCommand::invalid},
      {"/PACK", MaintCommand::invalid},
  };
  for (const auto& [parameter, command] : cases) {
    EXPECT_EQ(parse_maint_command(parameter), command) << parameter;
  }
}

TEST(MaintCommandLine, FileNameGivesTheBaseOfAllThreeFiles) {
  // The extension given does not matter, since each file gets its own. "A.B.C" shows that the name
  // is cut at its first point, not its last, and "LONGERNAME" that it is not shortened to eight
  // letters.
  const std::pair<const char*, const char*> cases[] = {
      {"", "TALLYBOX"},
      {"VOTE2", "VOTE2"},
      {"VOTE2.DAT", "VOTE2"},
      {"vote2", "vote2"},
      {"LONGERNAME", "LONGERNAME"},
      {"A.B.C", "A"},
      // Paths are kept whole, points in directory names included.
      {"/srv/bbs.d/polls/VOTE2.QST", "/srv/bbs.d/polls/VOTE2"},
  };
  for (const auto& [argument, base] : cases) {
    BoardFiles names = board_names(argument);
    EXPECT_EQ(names.booth, std::string(base) + ".QST") << argument;
    EXPECT_EQ(names.voter, std::string(base) + ".USR") << argument;
    EXPECT_EQ(names.booth_temp, std::string(base) + ".QNW") << argument;
    EXPECT_EQ(names.voter_temp, std::string(base) + ".UTM") << argument;
  }
}

TEST(MaintCommandLine, RestoreTakesABackupNumberBeforeTheFileName) {
  struct Case {
    std::vector<std::string> args;
    int number;
    const char* file_name;
  };
  // The rows cover both limits, 99 and 100, and a number of twenty digits that would not fit an
  // int. "2x" is not digits only, so it is taken as the file name and the number stays at its
  // default of 1.
  const Case cases[] = {
      {{"tallymaint", "RESTORE"}, 1, ""},
      {{"tallymaint", "restore", "2"}, 2, ""},
      {{"tallymaint", "Restore", "3", "VOTE2.QST"}, 3, "VOTE2.QST"},
      {{"tallymaint", "RESTORE", "VOTE2"}, 1, "VOTE2"},
      {{"tallymaint", "RESTORE", "02", "VOTE2"}, 2, "VOTE2"},
      {{"tallymaint", "RESTORE", "99"}, 99, ""},
      {{"tallymaint", "RESTORE", "0"}, 0, ""},
      {{"tallymaint", "RESTORE", "100"}, 0, ""},
      {{"tallymaint", "RESTORE", "99999999999999999999"}, 0, ""},
      {{"tallymaint", "RESTORE", "2x"}, 1, "2x"},
  };
  for (const Case& c : cases) {
    const RestoreArguments restore = restore_arguments(c.args);
    EXPECT_EQ(restore.number, c.number) << c.args.back();
    EXPECT_EQ(restore.file_name, c.file_name) << c.args.back();
  }
  EXPECT_EQ(parse_maint_command("RESTORE"), MaintCommand::restore);
  EXPECT_EQ(parse_maint_command("RESTORER"), MaintCommand::invalid);
}

// Runs tallymaint in-process with TALLY set to `data_dir` (unset when
// empty), from the directory `start`.
std::string run_in(const std::string& start, const std::string& data_dir,
                   const std::vector<std::string>& args, int& exit_code, bool terminal = false) {
  std::string before = dos_current_directory();
  EXPECT_EQ(dos_change_directory(start), DosStatus::ok);
  // run_tallymaint falls back to the lower-case variable when TALLY is unset, so a value inherited
  // from the shell would send the run to some other directory.
  unsetenv("tally");
  if (data_dir.empty()) {
    unsetenv("TALLY");
  } else {
    setenv("TALLY", data_dir.c_str(), 1);
  }
  ToolConsole console = console_capture(terminal);
  exit_code = run_tallymaint(console, args);
  // Read before this function changes directory itself, so that the check below judges what
  // run_tallymaint left behind.
  std::string after = dos_current_directory();
  unsetenv("TALLY");
  dos_change_directory(before);
  EXPECT_EQ(after, start) << "the start directory is current again";
  return console.captured;
}

TEST(Maint, UsageTextForAnInvalidOrMissingParameter) {
  TestTempDir start;
  // The first run has no parameter and the second an unknown one; both must end in the same usage
  // text.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"C:\\TALLYMNT.EXE"}, {"C:\\TALLYMNT.EXE", "PACKER"}}) {
    // No exit code is -1, so a run that never set one would show.
    int exit_code = -1;
    std::string out = run_in(start.path, "", args, exit_code);
    EXPECT_EQ(exit_code, maint_exit_invalid_command);
    std::size_t usage = out.find("\n\r \u25a0 Invalid Command Line Processor");
    // Must stop the test here: substr throws when its start is npos.
    ASSERT_NE(usage, std::string::npos);
    // Compares everything up to the end of the output, so any extra text after the usage fails
    // too. The last line end comes from the exit step, not from the usage text.
    EXPECT_EQ(out.substr(usage),
              "\n\r \u25a0 Invalid Command Line Processor"
              "\n\r \u25a0 Usage: C:\\TALLYMNT.EXE [parameter] [filename]"
              "\n\r\n\r \u25a0 parameter:   PACK   -  Pack the Voting Booth and User Database"
              "\n\r               RESET   -  Reset the voting counter in the Database\n\r"
              "               CHECK   -  Check the Database, changing nothing\n\r"
              "             RESTORE   -  RESTORE [n] [filename]: put back backup n (1 the\n\r"
              "                          newest) that PACK or RESET made\n\r"
              "                LIST   -  List the backups with their dates and sizes\n\r"
              "\n\r");
    // An empty data_dir leaves both variables unset, so the run names the current directory as the
    // default and goes on.
    EXPECT_NE(out.find("\n\r \u25a0 No Environment found, use default directory"),
              std::string::npos);
  }
}

TEST(Maint, WorksInTheDataDirectoryFromTheEnvironment) {
  // The value is upper-cased as it always was; names are matched without
  // regard to case, so the sysop's lower-case directory and files are found.
  // A value longer than a DOS path could be is used whole.
  TestTempDir start;
  TestTempDir data;
  // 19 + 60 characters make a directory name of 79, before the path in front of it is counted.
  const std::string votes = "votes-of-the-board-" + std::string(60, 'v');
  std::filesystem::create_directory(data / votes);
  // Six booths with two of them deleted: PACK must leave four records and, because booths were
  // dropped, must also rewrite the marks of the two voters.
  data.write(votes + "/vote2.qst", booth_file_bytes(6, {2, 4}));
  data.write(votes + "/vote2.usr", voter_file_bytes(2));
  int exit_code = -1;
  // The argument's upper-case VOTE2 has to find the lower-case files, and its .DAT has to give way
  // to .QST and .USR.
  std::string out =
      run_in(start.path, data / votes, {"tallymaint", "pack", "VOTE2.DAT"}, exit_code);
  EXPECT_EQ(exit_code, maint_exit_completed) << out;
  // The packed booth file keeps the sysop's spelling of its name.
  EXPECT_EQ(data.read(votes + "/vote2.qst").size(), 4 * BoothRecordSize);
  EXPECT_NE(out.find("Total 2 User Record processed"), std::string::npos);
  EXPECT_EQ(out.find("No Environment found"), std::string::npos);
  EXPECT_FALSE(dos_file_exists(data / (votes + "/VOTE2.TMP")));
  // So does the voter file that the renumbered one replaced.
  EXPECT_TRUE(std::filesystem::exists(data / (votes + "/vote2.usr")));
  // std::filesystem::exists asks for this exact spelling where the file system tells case apart,
  // so a second voter file under the upper-case name would be found.
  EXPECT_FALSE(std::filesystem::exists(data / (votes + "/VOTE2.USR")));
  // The renumbered voters are written under this name and then renamed over the voter file, so a
  // completed run leaves none.
  EXPECT_FALSE(dos_file_exists(data / (votes + "/VOTE2.UTM")));
}

// The banner is art for a screen: a log (a pipe, a file) gets the lines alone.
TEST(Maint, TheBannerComesFirstOnAScreenAndNotInALog) {
  TestTempDir start;
  int exit_code = -1;
  const std::string screen = run_in(start.path, "", {"tallymaint"}, exit_code, true);
  // The banner's indent of 19 blanks and the first three characters of its top row; a change to
  // either in maint_banner.cpp has to be made here too.
  const std::size_t banner = screen.find("                   \u2554\u2566\u2557");
  ASSERT_NE(banner, std::string::npos) << screen;
  EXPECT_NE(screen.find(" Maintenance Utility\n\r\r"), std::string::npos);
  EXPECT_NE(screen.find(" V2.00 "), std::string::npos);
  EXPECT_GT(screen.find("\n\r \u25a0 Running Under "), banner);

  // The same command with the terminal flag left at false, so the differences below come from that
  // flag alone.
  const std::string log = run_in(start.path, "", {"tallymaint"}, exit_code);
  EXPECT_EQ(log.find("Maintenance Utility"), std::string::npos) << log;
  // This character draws the rule and parts of the letters, so not finding it shows that no piece
  // of the banner got through.
  EXPECT_EQ(log.find("\u2550"), std::string::npos) << "no rule either";
  EXPECT_NE(log.find("\n\r \u25a0 Running Under "), std::string::npos);
  EXPECT_NE(log.find("use default directory " + start.path), std::string::npos)
      << "the directory it looked in";
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << "no escape sequences off a terminal";
}

}  // namespace
