// The editor's booth file and what an interrupted PACK left beside it.
#include "editor/booth_store.h"

#include <gtest/gtest.h>

#include "platform/test_temp_dir.h"

namespace {

TEST(EditorBoothStore, OpeningFinishesAPackInterruptedAfterItsCommit) {
  // A PACK killed after it put the packed booth file in place: the voter
  // file beside it still holds the marks at the old positions, the .UTM the
  // moved ones. The editor holds the booth file from now on, so no door
  // could settle it while the sysop edits: the editor does.
  TestTempDir dir;
  dir.write("VOTE.QST", std::string(613, 'q'));
  dir.write("VOTE.USR", "old marks");
  dir.write("VOTE.UTM", "moved marks");
  std::unique_ptr<BoothStore> store;
  ASSERT_EQ(open_booth_store(dir / "VOTE.QST", store), DosStatus::ok);
  EXPECT_EQ(dir.read("VOTE.USR"), "moved marks");
  EXPECT_FALSE(dos_file_exists(dir / "VOTE.UTM"));

  // Before a commit the old pair is whole: the leftovers only go.
  store.reset();
  dir.write("VOTE.TMP", "part of a packed file");
  dir.write("VOTE.UTM", "part of moved marks");
  ASSERT_EQ(open_booth_store(dir / "VOTE.QST", store), DosStatus::ok);
  EXPECT_EQ(dir.read("VOTE.USR"), "moved marks");
  EXPECT_FALSE(dos_file_exists(dir / "VOTE.TMP"));
  EXPECT_FALSE(dos_file_exists(dir / "VOTE.UTM"));
}

}  // namespace
