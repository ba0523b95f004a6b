// The networked base's side file goes into the backups with the pair, and
// RESTORE puts it back with them, begun afresh under a new incarnation, so
// that tallynet gives no id or file name of the time after the backup again
// and takes the records back at its next import.
#include <gtest/gtest.h>

#include <filesystem>

#include "maint/check.h"
#include "maint/pack.h"
#include "maint/restore.h"
#include "maint/testing/backup_fixtures.h"
#include "net/side_file.h"
#include "tools/testing/tool_fixtures.h"

namespace {

// A state with one placed record, whose question text marks the moment it stands for. The record's
// key is made from the node's own address and the incarnation, so both are set first. The fixed
// incarnation and next number 7 let a test see the one renewed and the other carried over.
SideState side_with(const std::string& question) {
  SideState s;
  s.self = *parse_ftn_address("2:1/2@testnet");
  s.incarnation = 0x11111111;
  s.next_number = 7;
  s.places[{s.self, make_serial(s.incarnation, 1)}] = {LocalPlace::placed, {question, "C", 5}};
  return s;
}

// The encoded state as a string, so that it can be planted with dir.write and compared byte for
// byte with what dir.read gives.
std::string bytes_of(const SideState& s) {
  const std::vector<std::uint8_t> b = encode_side(s);
  return std::string(b.begin(), b.end());
}

// A failed read is recorded with EXPECT, so the test goes on and its later checks fail on the
// state as it was left.
SideState read_back(const TestTempDir& dir) {
  SideState s;
  EXPECT_EQ(read_side_file(dir / "VOTE.NET", s), SideStatus::ok);
  return s;
}

// `names` is built from `dir`, and members are initialised in the order they are declared, so
// `dir` has to stay first.
struct Base {
  TestTempDir dir;
  BoardFiles names = board_names(dir / "VOTE.QST");
  std::string backup(int n) const { return backup_name(names.booth, n); }
};

// Neither form of backup here holds a side file, so there is no older map of records to put back.
// The present side file supplies the numbers, and its map is dropped because it describes booths
// that the restored file does not have.
TEST(BackupSide, ABackupWithoutASideFileRestoresAndRenewsThePresentOne) {
  for (const bool one_file : {false, true}) {
    SCOPED_TRACE(one_file ? "one-file backup" : "directory without the side file");
    Base base;
    const std::string voters = voter_file_bytes(2);
    base.dir.write("VOTE.QST", booth_file_bytes(3, {}));
    base.dir.write("VOTE.USR", voters);
    // Four booths against the live three, so that finding these bytes afterwards shows the booth
    // file really was replaced.
    const KeptPair old = pair_of(booth_file_bytes(4, {1}), &voters);
    ASSERT_TRUE(one_file ? plant_single_file_backup(base.backup(1), old)
                         : plant_backup(base.backup(1), old));
    base.dir.write("VOTE.NET", bytes_of(side_with("After the backup")));

    ToolConsole restoring = console_capture();
    ASSERT_EQ(restore_database(restoring, base.names, 1), maint_exit_completed)
        << restoring.captured;
    EXPECT_EQ(base.dir.read("VOTE.QST"), old.booths);
    const SideState back = read_back(base.dir);
    EXPECT_TRUE(back.fresh);
    // A record's serial is made from the incarnation and a number, so a new incarnation keeps
    // later serials apart from those already given.
    EXPECT_NE(back.incarnation, 0x11111111u);
    EXPECT_EQ(back.next_number, 7u) << "the numbers given stay given";
    EXPECT_TRUE(back.places.empty()) << "records of after the backup kept";
    EXPECT_NE(restoring.captured.find("network side file"), std::string::npos)
        << restoring.captured;
    // The pair replaced is kept with the side file it had.
    OpenBackup kept;
    // Number 1 is no longer the planted backup: RESTORE kept the pair it replaced under that
    // number, with the side file of that time.
    ASSERT_EQ(open_backup(base.backup(1), kept), BackupCheck::whole);
    EXPECT_TRUE(kept.header.has_side);
    EXPECT_EQ(base.dir.read("VOTE.B01/BOOTHS.NET"), bytes_of(side_with("After the backup")));
  }
}

TEST(BackupSide, CheckFindsNothingInWholeBackupsOfEitherForm) {
  Base base;
  base.dir.write("VOTE.QST", booth_file_bytes(4, {1}));
  base.dir.write("VOTE.NET", bytes_of(side_with("At the PACK")));
  ToolConsole console = console_capture();
  ASSERT_EQ(pack_database(console, base.names), maint_exit_completed) << console.captured;
  // The null voter pointer makes this a pair without a voter file, so CHECK also meets a backup
  // that rightly lacks one.
  ASSERT_TRUE(plant_single_file_backup(base.backup(2), pair_of(booth_file_bytes(2, {}), nullptr)));
  ToolConsole checking = console_capture();
  EXPECT_EQ(check_database(checking, base.names, 0), check_exit_sound) << checking.captured;
}

// Follows one side file through PACK, a later change by tallynet and RESTORE. The result is a
// mixture: the map of records comes from the backup, the change and export counters from the live
// side file, and the incarnation from neither.
TEST(BackupSide, PackKeepsTheSideFileAndRestorePutsThatOneBack) {
  Base base;
  base.dir.write("VOTE.QST", booth_file_bytes(4, {1}));
  base.dir.write("VOTE.USR", voter_file_bytes(2));
  const std::string at_pack = bytes_of(side_with("At the PACK"));
  base.dir.write("VOTE.NET", at_pack);
  ToolConsole console = console_capture();
  ASSERT_EQ(pack_database(console, base.names), maint_exit_completed) << console.captured;
  EXPECT_EQ(base.dir.read("VOTE.B01/BOOTHS.NET"), at_pack);
  EXPECT_EQ(base.dir.read("VOTE.B01/MANIFEST").size(), BackupManifestWithSideSize);
  EXPECT_TRUE(dos_same_file(base.dir / "VOTE.B01/BOOTHS.NET", base.dir / "VOTE.NET"))
      << "kept by a second name, not copied";

  // tallynet replaces the side file by a rename: the backup keeps its own.
  SideState later = side_with("After the backup");
  // side_with does not set these two, so finding 40 and 1900000000 after the RESTORE shows that
  // they were taken from the live side file and not from the backup.
  later.changes = 40;
  later.exports = 1900000000;
  std::string error;
  // The backup and the live name still lead to one file here, so a write in place would change the
  // backup as well.
  ASSERT_TRUE(write_side_file(base.dir / "VOTE.NET", later, error)) << error;
  EXPECT_EQ(base.dir.read("VOTE.B01/BOOTHS.NET"), at_pack);
  EXPECT_EQ(kept_pair(base.backup(1)).whole, true);

  ToolConsole restoring = console_capture();
  ASSERT_EQ(restore_database(restoring, base.names, 1), maint_exit_completed) << restoring.captured;
  const SideState back = read_back(base.dir);
  EXPECT_TRUE(back.fresh);
  EXPECT_NE(back.incarnation, 0x11111111u);
  EXPECT_EQ(back.places, side_with("At the PACK").places)
      << "the backup's map of records, taken with its booth file";
  EXPECT_EQ(back.changes, 40u) << "the links know the changes by their numbers";
  EXPECT_EQ(back.exports, 1900000000u);
  EXPECT_NE(restoring.captured.find("Restored the network side file"), std::string::npos)
      << restoring.captured;
  // The side file of the pair replaced went into its backup.
  EXPECT_EQ(base.dir.read("VOTE.B01/BOOTHS.NET"), bytes_of(later));
  // The backup that was restored has moved from number 1 to 2 with its bytes as they were: the
  // renewal is written to the live side file, not into the backup it came from.
  EXPECT_EQ(base.dir.read("VOTE.B02/BOOTHS.NET"), at_pack);
}

// Each round packs a new board, harms the side file in its backup and expects RESTORE to refuse
// before it touches the live files.
TEST(BackupSide, ADamagedOrMissingSideFileInABackupRefusesTheRestore) {
  for (const char* harm : {"flipped", "cut", "removed", "not a side file"}) {
    SCOPED_TRACE(harm);
    Base base;
    base.dir.write("VOTE.QST", booth_file_bytes(4, {1}));
    base.dir.write("VOTE.NET", bytes_of(side_with("At the PACK")));
    ToolConsole console = console_capture();
    ASSERT_EQ(pack_database(console, base.names), maint_exit_completed) << console.captured;
    const std::string kept = base.backup(1) + "/BOOTHS.NET";
    std::string bytes = base.dir.read("VOTE.B01/BOOTHS.NET");
    // After the PACK this is a second name of the live VOTE.NET. The name is taken away before
    // other bytes are written under it, so that the harm stays in the backup and does not reach
    // the live file.
    std::filesystem::remove(kept);
    const std::string name = harm;
    // One changed bit leaves the length right, so the checksum has to find it; the cut below makes
    // the file one byte short.
    if (name == "flipped") bytes[20] ^= 1;
    if (name == "cut") bytes.resize(bytes.size() - 1);
    if (name != "removed") ASSERT_TRUE(write_whole(kept, bytes));
    if (name == "not a side file") {
      // Sums that agree over bytes that are no side file.
      bytes = "no side file";
      std::filesystem::remove(kept);
      ASSERT_TRUE(write_whole(kept, bytes));
      BackupHeader header;
      bool has_sums = false;
      // The header of the real manifest is taken over and just its side file fields are changed,
      // so the booth file's sums still agree. The new length is 12 and the sum is that of those 12
      // bytes, which leaves the contents as the one reason to refuse.
      ASSERT_TRUE(peek_backup(base.backup(1), header, has_sums));
      header.side_length = static_cast<std::uint32_t>(bytes.size());
      header.side_crc = backup_crc32c(0, bytes.data(), bytes.size());
      std::filesystem::remove(backup_manifest_name(base.backup(1)));
      ASSERT_TRUE(write_whole(backup_manifest_name(base.backup(1)), backup_manifest(header)));
    }
    // Read after the harm is done, so that the comparison below measures what RESTORE does and
    // nothing else.
    const std::string live = base.dir.read("VOTE.QST");
    const std::string side = base.dir.read("VOTE.NET");
    ToolConsole restoring = console_capture();
    EXPECT_EQ(restore_database(restoring, base.names, 1), maint_exit_backup_not_usable)
        << restoring.captured;
    EXPECT_EQ(base.dir.read("VOTE.QST"), live) << "nothing changed";
    EXPECT_EQ(base.dir.read("VOTE.NET"), side) << "nothing changed";
    // CHECK finds it before a RESTORE needs it (only where the sums tell).
    ToolConsole checking = console_capture();
    const int checked = check_database(checking, base.names, 0);
    if (name != "not a side file") {
      EXPECT_EQ(checked, check_exit_findings) << checking.captured;
      EXPECT_NE(checking.captured.find("VOTE.B01: not a whole backup"), std::string::npos)
          << checking.captured;
    }
  }
}

}  // namespace
