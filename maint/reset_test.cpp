/*
 * Runs reset_database on files in a temporary directory and checks the exit code, the bytes left
 * on disk and the console text. Successful runs compare the booth file with without_counters,
 * which works out the expected bytes separately from the code under test. Failing runs check that
 * the files present beforehand are still there. The last test plants leftovers of a stopped run
 * before starting a new one.
 */
#include "maint/reset.h"

#include <gtest/gtest.h>

#include "common/booth_bytes.h"
#include "maint/backup_file.h"
#include "platform/dos_file.h"
#include "tools/testing/tool_fixtures.h"

namespace {

// `dir` must stay declared before `names`, whose initializer uses it.
struct ResetFiles {
  TestTempDir dir;
  BoardFiles names = board_names(dir / "VOTE.QST");
};

// The booth file as RESET must leave it: every byte as it was but the
// counters of the whole records.
std::string without_counters(std::string file) {
  // The condition asks for a whole record from `at` on, so the loop ends before a partial one.
  // With four records and 560 bytes it runs four times and the tail is left alone.
  for (std::size_t at = 0; at + BoothRecordSize <= file.size(); at += BoothRecordSize) {
    file.replace(at + BoothVotesOffset, BoothCountersSize, BoothCountersSize, '\0');
  }
  return file;
}

TEST(Reset, ClearsEveryCounterKeepsEverythingElseAndRemovesTheVoterFile) {
  ResetFiles files;
  // A deleted booth is reset like any other; the partial record at the end
  // stays as it is.
  std::string booths = booth_file_bytes(4, {1}) + booth_bytes(4, false).substr(0, 560);
  files.dir.write("VOTE.QST", booths);
  files.dir.write("VOTE.USR", voter_file_bytes(2));
  ToolConsole console = console_capture();
  EXPECT_EQ(reset_database(console, files.names), maint_exit_completed);
  std::string after = files.dir.read("VOTE.QST");
  EXPECT_EQ(after, without_counters(booths));
  // Compares the tail with the original bytes directly, so a mistake in without_counters cannot
  // hide a changed partial record.
  EXPECT_EQ(after.substr(4 * BoothRecordSize), booths.substr(4 * BoothRecordSize));
  EXPECT_FALSE(dos_file_exists(files.names.voter));
  const std::string q = files.names.booth, u = files.names.voter;
  // The whole output is compared, which fixes the order of the lines as well as their wording. The
  // total is 4 because the partial record is not counted.
  EXPECT_EQ(console.captured, "\n\r \u25a0 RESET Tallybox Voting Booth Database file \"" + q +
                                  "\"" + "\n\r \u25a0 Open \"" + q + "\" for read\n\r" +
                                  "\n\r \u25a0 Total 4 Voting Booth(s) Reset" +
                                  "\n\r \u25a0 Removed USER file \"" + u + "\"" +
                                  "\n\r \u25a0 Kept the pair it replaced as \"" +
                                  backup_name(q, 1) + "\" (RESTORE 1 puts it back)");
}

TEST(Reset, WithoutAVoterFileTheCountersAreResetAndTheRunCompletes) {
  ResetFiles files;
  std::string booths = booth_file_bytes(3, {});
  files.dir.write("VOTE.QST", booths);
  ToolConsole console = console_capture();
  EXPECT_EQ(reset_database(console, files.names), maint_exit_completed);
  EXPECT_EQ(files.dir.read("VOTE.QST"), without_counters(booths));
  // The message appears although the run completed: reset_database prints it whenever nothing was
  // removed, and with no voter file held it returns the backup's result.
  EXPECT_NE(
      console.captured.find("\n\r \u25a0 Unable to Remove USER file \"" + files.names.voter + "\""),
      std::string::npos);
}

TEST(Reset, AVoterFileHeldTooLongChangesNothing) {
  ResetFiles files;
  const std::string booths = booth_file_bytes(3, {});
  files.dir.write("VOTE.QST", booths);
  files.dir.write("VOTE.USR", voter_file_bytes(2));
  DosFile door_node;
  // This handle plays the other program and stays open across the run. ASSERT stops the test here
  // if the open fails, before the environment variable is set, because without the hold RESET
  // would simply go through.
  ASSERT_EQ(dos_open(files.names.voter, "r+b", door_node), DosStatus::ok);
  ::setenv("TALLY_OPEN_WAIT", "1", 1);
  ToolConsole console = console_capture();
  EXPECT_EQ(reset_database(console, files.names), maint_exit_voter_not_openable);
  ::unsetenv("TALLY_OPEN_WAIT");
  dos_close(door_node);
  EXPECT_EQ(files.dir.read("VOTE.USR"), voter_file_bytes(2));
  // The booth file was already held when the voter file was refused, but the run returns before a
  // backup is started or a new file made.
  EXPECT_EQ(files.dir.read("VOTE.QST"), booths);
  EXPECT_NE(console.captured.find("held by another program"), std::string::npos)
      << console.captured;
}

TEST(Reset, ChangesNothingWhenTheBoothFileCannotBeUsed) {
  ResetFiles files;
  files.dir.write("VOTE.USR", voter_file_bytes(2));
  ToolConsole missing = console_capture();
  // Only the voter file was written, so hold_booths fails and hold_voters is not reached; the
  // voter file must therefore still exist at the end.
  EXPECT_EQ(reset_database(missing, files.names), maint_exit_booth_not_openable);
  EXPECT_NE(
      missing.captured.find("Error Opening \"" + files.names.booth + "\", Program Terminated"),
      std::string::npos);
  EXPECT_NE(missing.captured.find("there is no such file"), std::string::npos);
  EXPECT_TRUE(dos_file_exists(files.names.voter));
}

TEST(Reset, SettlesAnInterruptedRunFirst) {
  // Before its commit an interrupted run leaves the old pair whole (its
  // files go); after it, its new voter file must take the old one's place,
  // or the marks of the old pair would come back.
  for (const char* left : {"VOTE.QNW", "VOTE.UTM"}) {
    // A new directory for each pass, so that one leftover is tested without the results of the
    // other. `left` is streamed into the checks to name the pass that failed.
    TestTempDir dir;
    BoardFiles names = board_names(dir / "VOTE.QST");
    const std::string booths = booth_file_bytes(2, {});
    dir.write("VOTE.QST", booths);
    dir.write("VOTE.USR", voter_file_bytes(2));
    dir.write(left, "left");
    ToolConsole console = console_capture();
    EXPECT_EQ(reset_database(console, names), maint_exit_completed) << left << console.captured;
    EXPECT_NE(console.captured.find("left by an interrupted run"), std::string::npos) << left;
    EXPECT_EQ(dir.read("VOTE.QST"), without_counters(booths)) << left;
    EXPECT_FALSE(dos_file_exists(names.voter)) << left;
    // Both temporary names are checked in both passes, because the run makes a .QNW and a .UTM of
    // its own besides the one planted. Each must have been renamed away by the end.
    EXPECT_FALSE(dos_file_exists(names.booth_temp)) << left;
    EXPECT_FALSE(dos_file_exists(names.voter_temp)) << left;
  }
}

}  // namespace
