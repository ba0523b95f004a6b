// RESTORE puts the pair back; the networked base's side file beside it is
// begun afresh under a new incarnation, so that tallynet gives no id or file
// name of the time after the backup again, and takes the records back at its
// next import.
#include <gtest/gtest.h>

#include "maint/pack.h"
#include "maint/restore.h"
#include "net/side_file.h"
#include "tools/testing/tool_fixtures.h"

namespace {

SideState side_with(const std::string& question) {
  SideState s;
  s.self = *parse_ftn_address("2:1/2@testnet");
  s.incarnation = 0x11111111;
  s.next_number = 7;
  s.places[{s.self, make_serial(s.incarnation, 1)}] = {LocalPlace::placed, {question, "C", 5}};
  return s;
}

std::string bytes_of(const SideState& s) {
  const std::vector<std::uint8_t> b = encode_side(s);
  return std::string(b.begin(), b.end());
}

SideState read_back(const TestTempDir& dir) {
  SideState s;
  EXPECT_EQ(read_side_file(dir / "VOTE.NET", s), SideStatus::ok);
  return s;
}

TEST(BackupSide, RestoreBeginsTheSideFileAfreshUnderANewIncarnation) {
  TestTempDir dir;
  MaintNames names{dir / "VOTE.QST", dir / "VOTE.USR", dir / "VOTE.TMP", dir / "VOTE.UTM"};
  dir.write("VOTE.QST", booth_file_bytes(4, {1}));
  dir.write("VOTE.USR", voter_file_bytes(2));
  Console console = console_capture();
  ASSERT_EQ(pack_database(console, names), maint_exit_completed) << console.captured;
  dir.write("VOTE.NET", bytes_of(side_with("After the backup")));

  Console restoring = console_capture();
  ASSERT_EQ(restore_database(restoring, names, 1), maint_exit_completed) << restoring.captured;
  const SideState back = read_back(dir);
  EXPECT_TRUE(back.fresh);
  EXPECT_NE(back.incarnation, 0x11111111u);
  EXPECT_EQ(back.next_number, 7u) << "the numbers given stay given";
  EXPECT_TRUE(back.places.empty()) << "records of after the backup kept";
  EXPECT_NE(restoring.captured.find("network side file"), std::string::npos) << restoring.captured;
}

}  // namespace
