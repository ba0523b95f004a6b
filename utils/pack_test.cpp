#include "utils/pack.h"

#include <gtest/gtest.h>

#include "platform/dos_file.h"
#include "utils/test_support.h"

namespace {

struct PackFiles {
  TestTempDir dir;
  MaintNames names{dir / "VOTE.QST", dir / "VOTE.USR", dir / "VOTE.TMP", dir / "VOTE.UTM"};
};

// What every voter record must hold after PACK: the same name, the marks of
// the kept positions in their old order, then zeros.
std::string expected_voter(int i, const std::vector<int>& deleted) {
  std::string record = voter_bytes(i);
  std::string marks;
  for (int k = 0; k < MaxBoothRecords; ++k) {
    bool gone = false;
    for (int d : deleted) gone = gone || d == k;
    if (!gone) marks.push_back(static_cast<char>(mark_of(i, k)));
  }
  marks.resize(MaxBoothRecords, '\0');
  return record.replace(VoterNameFieldSize, MaxBoothRecords, marks);
}

std::string expected_booths(int count, const std::vector<int>& deleted) {
  std::string file;
  for (int n = 0; n < count; ++n) {
    bool gone = false;
    for (int d : deleted) gone = gone || d == n;
    if (!gone) file += booth_bytes(n, false);
  }
  return file;
}

struct PackCase {
  const char* name;
  int booths;
  std::vector<int> deleted;
};

TEST(Pack, DropsDeletedBoothsAndMovesEveryCallersMarks) {
  const PackCase cases[] = {
      {"two of six", 6, {2, 4}},
      {"the last of 200", 200, {199}},
      {"first and last", 10, {0, 9}},
      // Marks exist for the first 200 positions only: a deleted booth beyond
      // them moves no mark, and the booths that move down into the first 200
      // start without marks.
      {"beyond the marks", 203, {1, 201}},
  };
  for (const PackCase& c : cases) {
    PackFiles files;
    files.dir.write("VOTE.QST", booth_file_bytes(c.booths, c.deleted));
    files.dir.write("VOTE.USR", voter_file_bytes(3));
    Console console = console_capture();
    EXPECT_EQ(pack_database(console, files.names), maint_exit_completed) << c.name;

    EXPECT_EQ(files.dir.read("VOTE.QST"), expected_booths(c.booths, c.deleted)) << c.name;
    std::string voters = files.dir.read("VOTE.USR");
    ASSERT_EQ(voters.size(), 3 * VoterRecordSize) << c.name;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(voters.substr(i * VoterRecordSize, VoterRecordSize), expected_voter(i, c.deleted))
          << c.name << ", caller " << i;
    }
    EXPECT_FALSE(dos_file_exists(files.names.temp_file)) << c.name;
    std::string total = "Total " + std::to_string(c.deleted.size()) + " of " +
                        std::to_string(c.booths) + " Voting Booth(s) Deleted";
    EXPECT_NE(console.captured.find(total), std::string::npos) << c.name;
    EXPECT_EQ(count_of(console.captured, " . "), 3 * static_cast<int>(c.deleted.size())) << c.name;
    EXPECT_NE(console.captured.find("Total 3 User Record(s) Detected"), std::string::npos);
    EXPECT_NE(console.captured.find("Total 3 User Record processed"), std::string::npos);
  }
}

TEST(Pack, SixBoothsTwoDeletedWritesTheLinesInOrder) {
  PackFiles files;
  files.dir.write("VOTE.QST", booth_file_bytes(6, {2, 4}));
  files.dir.write("VOTE.USR", voter_file_bytes(1));
  Console console = console_capture();
  pack_database(console, files.names);
  const std::string q = files.names.booth_file, u = files.names.voter_file;
  EXPECT_EQ(console.captured, "\n\r \u25a0 Pack Tallybox Voting Booth Database file \"" + q + "\"" +
                                  "\n\r \u25a0 Open \"" + q + "\" for read\n\r" +
                                  "\n\r \u25a0 Total 2 of 6 Voting Booth(s) Deleted" +
                                  "\n\r \u25a0 Pack Tallybox User Database file \"" + u + "\"" +
                                  "\n\r \u25a0 Open \"" + u + "\" for read" +
                                  "\n\r \u25a0 Total 1 User Record(s) Detected .  . " +
                                  "\n\r \u25a0 Total 1 User Record processed");
}

TEST(Pack, NothingDeletedRewritesTheSameBoothsAndLeavesTheVoterFile) {
  PackFiles files;
  std::string booths = booth_file_bytes(6, {});
  // A partial record at the end is what an interrupted write leaves: never
  // read as a record.
  files.dir.write("VOTE.QST", booths + booth_bytes(6, true).substr(0, 100));
  std::string voters = voter_file_bytes(2) + "partial";
  files.dir.write("VOTE.USR", voters);
  Console console = console_capture();
  EXPECT_EQ(pack_database(console, files.names), maint_exit_completed);
  EXPECT_EQ(files.dir.read("VOTE.QST"), booths);
  EXPECT_EQ(files.dir.read("VOTE.USR"), voters);
  EXPECT_NE(console.captured.find("Total 0 of 6 Voting Booth(s) Deleted"), std::string::npos);
  EXPECT_EQ(console.captured.find("User Database"), std::string::npos);
}

TEST(Pack, BoothFileMissingOrHeldChangesNothing) {
  PackFiles files;
  Console missing = console_capture();
  EXPECT_EQ(pack_database(missing, files.names), maint_exit_booth_not_openable);
  EXPECT_NE(
      missing.captured.find("Error Opening \"" + files.names.booth_file + "\", Program Terminated"),
      std::string::npos);
  EXPECT_FALSE(dos_file_exists(files.names.booth_file));

  std::string booths = booth_file_bytes(6, {2});
  files.dir.write("VOTE.QST", booths);
  DosFile door_node;  // a door node in the middle of an update
  ASSERT_EQ(dos_open(files.names.booth_file, "r+b", door_node), DosStatus::ok);
  Console held = console_capture();
  EXPECT_EQ(pack_database(held, files.names), maint_exit_booth_not_openable);
  dos_close(door_node);
  EXPECT_EQ(files.dir.read("VOTE.QST"), booths);
  EXPECT_FALSE(dos_file_exists(files.names.temp_file));
}

TEST(Pack, HeldVoterFileStopsBeforeTheBoothsMove) {
  // Packing the booths without moving the marks would leave every caller's
  // marks on the wrong questions.
  PackFiles files;
  std::string booths = booth_file_bytes(6, {2, 4});
  std::string voters = voter_file_bytes(2);
  files.dir.write("VOTE.QST", booths);
  files.dir.write("VOTE.USR", voters);
  DosFile door_node;
  ASSERT_EQ(dos_open(files.names.voter_file, "r+b", door_node), DosStatus::ok);
  Console console = console_capture();
  EXPECT_EQ(pack_database(console, files.names), maint_exit_voter_not_openable);
  dos_close(door_node);
  EXPECT_EQ(files.dir.read("VOTE.QST"), booths);
  EXPECT_EQ(files.dir.read("VOTE.USR"), voters);
  EXPECT_FALSE(dos_file_exists(files.names.temp_file));
  EXPECT_NE(console.captured.find("Error Opening \"" + files.names.voter_file + "\""),
            std::string::npos);
}

TEST(Pack, MissingVoterFilePacksTheBoothsAndSaysSo) {
  PackFiles files;
  files.dir.write("VOTE.QST", booth_file_bytes(6, {2, 4}));
  Console console = console_capture();
  EXPECT_EQ(pack_database(console, files.names), maint_exit_voter_not_openable);
  EXPECT_EQ(files.dir.read("VOTE.QST"), expected_booths(6, {2, 4}));
  EXPECT_FALSE(dos_file_exists(files.names.voter_file));
  EXPECT_FALSE(dos_file_exists(files.names.temp_file));
}

// An interrupted PACK leaves its temporary file: the whole old booth file,
// with the voter file not yet touched, and a booth file that holds the start
// of the packed records, or nothing.
struct InterruptedCase {
  const char* name;
  bool booth_file_present;
  std::size_t booth_bytes_written;  // of the packed records
};

TEST(Pack, RebuildsFromTheTemporaryFileOfAnInterruptedRun) {
  const std::vector<int> deleted = {2, 4};
  const std::string packed = expected_booths(6, deleted);
  const InterruptedCase cases[] = {
      {"stopped right after the rename", false, 0},
      {"stopped after creating the booth file", true, 0},
      {"stopped inside a record", true, BoothRecordSize + 200},
      {"stopped before deleting the copy", true, packed.size()},
  };
  for (const InterruptedCase& c : cases) {
    PackFiles files;
    files.dir.write("VOTE.TMP", booth_file_bytes(6, deleted));
    if (c.booth_file_present) files.dir.write("VOTE.QST", packed.substr(0, c.booth_bytes_written));
    files.dir.write("VOTE.USR", voter_file_bytes(2));
    Console console = console_capture();
    EXPECT_EQ(pack_database(console, files.names), maint_exit_completed) << c.name;
    EXPECT_EQ(files.dir.read("VOTE.QST"), packed) << c.name;
    EXPECT_FALSE(dos_file_exists(files.names.temp_file)) << c.name;
    std::string voters = files.dir.read("VOTE.USR");
    EXPECT_EQ(voters, expected_voter(0, deleted) + expected_voter(1, deleted)) << c.name;
  }
}

TEST(Pack, RefusesATemporaryFileThatDoesNotMatchTheBoothFile) {
  // A booth file that holds anything a PACK of the copy would not write (here
  // a question edited after the interruption) may hold the sysop's newer
  // work: nothing is rebuilt, nothing deleted.
  PackFiles files;
  std::string copy = booth_file_bytes(6, {2});
  std::string booths = booth_file_bytes(6, {});
  files.dir.write("VOTE.TMP", copy);
  files.dir.write("VOTE.QST", booths);
  files.dir.write("VOTE.USR", voter_file_bytes(2));
  Console console = console_capture();
  EXPECT_EQ(pack_database(console, files.names), maint_exit_temp_file_left);
  EXPECT_EQ(files.dir.read("VOTE.TMP"), copy);
  EXPECT_EQ(files.dir.read("VOTE.QST"), booths);
  EXPECT_EQ(files.dir.read("VOTE.USR"), voter_file_bytes(2));
  EXPECT_NE(console.captured.find("does not match"), std::string::npos);
}

}  // namespace
