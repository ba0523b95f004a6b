// The editor's booth file and what an interrupted PACK left beside it.
#include "editor/booth_records.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_dir.h"

namespace {

TEST(EditorBoothRecords, OpeningFinishesAPackInterruptedAfterItsCommit) {
  // A PACK killed after it put the packed booth file in place: the voter
  // file beside it still holds the marks at the old positions, the .UTM the
  // moved ones. The editor holds the booth file from now on, so no door
  // could settle it while the sysop edits: the editor does.
  TestTempDir dir;
  dir.write("VOTE.QST", std::string(613, 'q'));
  dir.write("VOTE.USR", "old marks");
  dir.write("VOTE.UTM", "moved marks");
  std::unique_ptr<BoothRecords> store;
  ASSERT_EQ(open_booth_records(dir / "VOTE.QST", store), DosStatus::ok);
  EXPECT_EQ(dir.read("VOTE.USR"), "moved marks");
  EXPECT_FALSE(dos_file_exists(dir / "VOTE.UTM"));

  // Before a commit the old pair is whole: the leftovers only go (our
  // .QNW, or release 2.00's .TMP, which its .UTM proves ours).
  for (const char* ours : {"VOTE.QNW", "VOTE.TMP"}) {
    store.reset();
    dir.write(ours, "part of a packed file");
    dir.write("VOTE.UTM", "part of moved marks");
    ASSERT_EQ(open_booth_records(dir / "VOTE.QST", store), DosStatus::ok) << ours;
    EXPECT_EQ(dir.read("VOTE.USR"), "moved marks") << ours;
    EXPECT_FALSE(dos_file_exists(dir / ours)) << ours;
    EXPECT_FALSE(dos_file_exists(dir / "VOTE.UTM")) << ours;
  }
}

TEST(EditorBoothRecords, ANewDatabaseBesideTheDosEraPacksCopyIsTheCopyPutBack) {
  // The DOS-era PACK renamed the booth file to .TMP: the editor, which would
  // otherwise make an empty booth file, puts the whole copy back and says so.
  TestTempDir dir;
  const std::string copy(2 * 613, 'q');
  dir.write("VOTE.TMP", copy);
  std::vector<std::string> told;
  BoothRecordsWait wait;
  wait.settled = [&](const std::string& line) { told.push_back(line); };
  std::unique_ptr<BoothRecords> store;
  ASSERT_EQ(create_booth_records(dir / "VOTE.QST", store, wait), DosStatus::ok);
  store.reset();
  EXPECT_EQ(dir.read("VOTE.QST"), copy);
  EXPECT_FALSE(dos_file_exists(dir / "VOTE.TMP"));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("interrupted PACK of the DOS era"), std::string::npos) << told[0];
}

}  // namespace
