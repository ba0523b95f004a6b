// The backups PACK and RESET keep, and RESTORE putting one back.
#include "maint/backup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "maint/backup_setting.h"
#include "maint/testing/backup_fixtures.h"
#include "maint/pack.h"
#include "maint/reset.h"
#include "maint/restore.h"
#include "tools/testing/tool_fixtures.h"

namespace {

struct Board {
  TestTempDir dir;
  MaintNames names{dir / "VOTE.QST", dir / "VOTE.USR", dir / "VOTE.QNW", dir / "VOTE.UTM"};
  void write(const std::string& booths, const std::string* voters) const {
    dir.write("VOTE.QST", booths);
    if (voters != nullptr) {
      dir.write("VOTE.USR", *voters);
    } else {
      ::unlink(names.voter_file.c_str());
    }
  }
  std::optional<std::string> read(const char* name) const {
    if (!dos_file_exists(dir / name)) return std::nullopt;
    return dir.read(name);
  }
  KeptPair backup(int n) const { return kept_pair(backup_name(names.booth_file, n)); }
  bool has_backup(int n) const { return dos_file_exists(backup_name(names.booth_file, n)); }
};

using MaintRun = int (*)(Console&, const MaintNames&);

int run(MaintRun command, const Board& board) {
  Console console = console_capture();
  const int code = command(console, board.names);
  EXPECT_EQ(code, maint_exit_completed) << console.captured;
  return code;
}

int restore(const Board& board, int n, std::string* output = nullptr) {
  Console console = console_capture();
  const int code = restore_database(console, board.names, n);
  if (output != nullptr) *output = console.captured;
  return code;
}

TEST(Backup, PackOrResetThenRestoreGivesBackBothFilesByteForByte) {
  const std::string booths = booth_file_bytes(6, {2, 4}) + booth_bytes(6, false).substr(0, 100);
  const std::string voters = voter_file_bytes(3) + "partial";
  struct Case {
    const char* name;
    MaintRun command;
    bool with_voters;
    // What happens to the board between the run and the RESTORE.
    std::function<void(const Board&)> later;
  };
  const Case cases[] = {
      {"PACK", pack_database, true, nullptr},
      {"PACK without a voter file", pack_database, false, nullptr},
      {"RESET", reset_database, true, nullptr},
      {"RESET without a voter file", reset_database, false, nullptr},
      // Callers who came after the RESET have marks that the restored
      // counters know nothing of: they go with the voter file.
      {"RESET without a voter file, then a caller", reset_database, false,
       [](const Board& b) { b.dir.write("VOTE.USR", voter_file_bytes(1)); }},
      {"PACK, then votes", pack_database, true,
       [](const Board& b) { b.dir.write("VOTE.USR", voter_file_bytes(5)); }},
  };
  for (const Case& c : cases) {
    Board board;
    board.write(booths, c.with_voters ? &voters : nullptr);
    run(c.command, board);
    ASSERT_NE(board.read("VOTE.QST"), booths) << c.name << ": the run changed nothing";
    EXPECT_EQ(board.backup(1), pair_of(booths, c.with_voters ? &voters : nullptr)) << c.name;
    if (c.later) c.later(board);
    std::string output;
    EXPECT_EQ(restore(board, 1, &output), maint_exit_completed) << c.name << output;
    EXPECT_EQ(board.read("VOTE.QST"), booths) << c.name;
    EXPECT_EQ(board.read("VOTE.USR"), c.with_voters ? std::optional(voters) : std::nullopt)
        << c.name;
    EXPECT_FALSE(dos_file_exists(board.names.temp_file)) << c.name;
    EXPECT_FALSE(dos_file_exists(board.names.voter_temp_file)) << c.name;
    // The backup stays: a second RESTORE gives the same again.
    EXPECT_TRUE(board.backup(1).whole) << c.name;
    const std::string total = std::string("Total 6 Voting Booth(s) and ") +
                              (c.with_voters ? "3" : "0") + " User Record(s) in";
    EXPECT_NE(output.find(total), std::string::npos) << c.name << output;
  }
}

// Board number `n`: a booth file that no other number has.
std::string board_booths(int n) {
  return booth_file_bytes(n + 1, {});
}

TEST(Backup, TheNewestComeFirstAndOnlyTheSettingsNumberIsKept) {
  Board board;
  const std::string voters = voter_file_bytes(2);
  auto reset_board = [&](int n) {
    board.write(board_booths(n), &voters);
    run(reset_database, board);
  };
  for (int n = 1; n <= 5; ++n) reset_board(n);
  // Three by default: boards 5, 4 and 3, newest first.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(board.backup(k), pair_of(board_booths(6 - k), &voters));
  EXPECT_FALSE(board.has_backup(4));
  EXPECT_FALSE(dos_file_exists(backup_name(board.names.booth_file, 0)));
  EXPECT_EQ(restore(board, 3), maint_exit_completed);
  EXPECT_EQ(board.read("VOTE.QST"), board_booths(3));

  {
    // The configuration file's keyword, and the environment above it.
    board.dir.write("Tallybox.CFG", "AllowAdd No\r\n  keepbackups   5  ; a week of them\r\n");
    reset_board(6);
    reset_board(7);
    EXPECT_EQ(board.backup(5), pair_of(board_booths(3), &voters));
    BackupsSetTo one("1");
    reset_board(8);
    EXPECT_EQ(board.backup(1), pair_of(board_booths(8), &voters));
    for (int k = 2; k <= 6; ++k) EXPECT_FALSE(board.has_backup(k)) << k;
  }
  {
    BackupsSetTo none("0");
    reset_board(9);
    EXPECT_EQ(board.backup(1), pair_of(board_booths(8), &voters)) << "0 keeps none";
    EXPECT_FALSE(board.has_backup(2));
  }
}

TEST(Backup, AValueThatIsNoNumberKeepsTheDefaultAndSaysSo) {
  for (const char* value : {"", "three", "-1", "100", "3 please"}) {
    Board board;
    board.write(board_booths(1), nullptr);
    BackupsSetTo odd(value);
    Console console = console_capture();
    EXPECT_EQ(reset_database(console, board.names), maint_exit_completed) << value;
    EXPECT_NE(console.captured.find("Ignored TALLY_BACKUPS \"" + std::string(value) + "\""),
              std::string::npos)
        << console.captured;
    EXPECT_TRUE(board.backup(1).whole) << value;
  }
}

TEST(Backup, TheKeywordIsReadAsTheConfigurationFileReadsEveryKeyword) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"", std::nullopt},
      {"KeepBackups 4", "4"},
      {"KEEPBACKUPS\t7\t \r\n", "7"},
      {"; KeepBackups 4\r\n", std::nullopt},
      {"KeepBackups 4 ; four\r\nKeepBackups 6\r\n", "6"},
      {"KeepBackupsNow 4", std::nullopt},
      {"KeepBackups", ""},
      {"Node 2\r\n\x1aKeepBackups 4", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(keep_backups_value(text), value) << text;
  }
}

TEST(Backup, ANumberAStoppedRunLeftFreeIsFilledAndNoBackupFallsOff) {
  Board board;
  for (int n = 1; n <= 3; ++n) {
    board.write(board_booths(n), nullptr);
    run(reset_database, board);
  }
  // Stopped between moving B01 up and renaming the new one into place.
  ASSERT_EQ(::rename(backup_name(board.names.booth_file, 2).c_str(),
                     backup_name(board.names.booth_file, 3).c_str()),
            0);
  ASSERT_EQ(::rename(backup_name(board.names.booth_file, 1).c_str(),
                     backup_name(board.names.booth_file, 2).c_str()),
            0);
  board.dir.write("VOTE.BTM", "half a backup");
  board.write(board_booths(4), nullptr);
  run(reset_database, board);
  EXPECT_EQ(board.backup(1), pair_of(board_booths(4), nullptr));
  EXPECT_EQ(board.backup(2), pair_of(board_booths(3), nullptr));
  EXPECT_EQ(board.backup(3), pair_of(board_booths(2), nullptr));
  EXPECT_FALSE(dos_file_exists(board.dir / "VOTE.BTM"));
}

TEST(Backup, NoOlderBackupIsPushedOutForNothing) {
  Board board;
  const std::string voters = voter_file_bytes(2);
  board.write(booth_file_bytes(3, {1}), &voters);
  run(pack_database, board);
  run(pack_database, board);  // nothing left to drop
  EXPECT_EQ(board.backup(1), pair_of(booth_file_bytes(3, {1}), &voters));
  EXPECT_FALSE(board.has_backup(2));
  // Restored, then packed again: the newest backup already holds the pair.
  EXPECT_EQ(restore(board, 1), maint_exit_completed);
  run(pack_database, board);
  EXPECT_EQ(board.backup(1), pair_of(booth_file_bytes(3, {1}), &voters));
  EXPECT_FALSE(board.has_backup(2));
}

TEST(Backup, ABackupThatCannotBeMadeStopsTheRunBeforeAnythingChanges) {
  Board board;
  const std::string voters = voter_file_bytes(2);
  const std::string booths = booth_file_bytes(3, {1});
  board.write(booths, &voters);
  // Something planted under the name the backup is made as: never written
  // through.
  TestTempDir elsewhere;
  elsewhere.write("target", "untouched");
  ASSERT_EQ(::symlink((elsewhere / "target").c_str(), (board.dir / "VOTE.BTM").c_str()), 0);
  for (MaintRun command : {pack_database, reset_database}) {
    Console console = console_capture();
    EXPECT_EQ(command(console, board.names), maint_exit_file_operation_failed);
    EXPECT_NE(console.captured.find("Unable to create \"" + board.dir / "VOTE.BTM\""),
              std::string::npos)
        << console.captured;
    EXPECT_NE(console.captured.find("TALLY_BACKUPS=0"), std::string::npos);
    EXPECT_EQ(board.read("VOTE.QST"), booths);
    EXPECT_EQ(board.read("VOTE.USR"), voters);
    EXPECT_EQ(elsewhere.read("target"), "untouched");
    EXPECT_FALSE(dos_file_exists(board.names.temp_file));
  }
}

TEST(Restore, ABackupThatIsMissingOrNotWholeChangesNothing) {
  Board good;
  const std::string voters = voter_file_bytes(2);
  good.write(booth_file_bytes(3, {1}), &voters);
  run(pack_database, good);
  const std::string backup = good.dir.read("VOTE.B01");
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // none: no such backup
    const char* says;
  };
  std::string flipped = backup;
  flipped[100] ^= 0x20;
  std::string no_voters_but_bytes = backup;
  no_voters_but_bytes[10] = 0;
  const Case cases[] = {
      {"missing", std::nullopt, "Error Opening"},
      {"cut short", backup.substr(0, backup.size() - 1), "cut short or damaged"},
      {"one byte changed", flipped, "cut short or damaged"},
      {"longer", backup + "x", "cut short or damaged"},
      {"flags disagree with the lengths", no_voters_but_bytes, "cut short or damaged"},
      {"another file", std::string(2000, 'x'), "no backup of a board"},
      {"empty", std::string(), "no backup of a board"},
  };
  for (const Case& c : cases) {
    Board board;
    board.write(booth_file_bytes(2, {}), &voters);
    if (c.bytes) board.dir.write("VOTE.B02", *c.bytes);
    std::string output;
    EXPECT_EQ(restore(board, 2, &output), maint_exit_backup_not_usable) << c.name;
    EXPECT_NE(output.find(c.says), std::string::npos) << c.name << output;
    EXPECT_EQ(board.read("VOTE.QST"), booth_file_bytes(2, {})) << c.name;
    EXPECT_EQ(board.read("VOTE.USR"), voters) << c.name;
    EXPECT_FALSE(dos_file_exists(board.names.temp_file)) << c.name;
  }
}

TEST(Restore, SettlesAnInterruptedRunFirstAndWaitsForAHeldBoothFile) {
  Board board;
  const std::string voters = voter_file_bytes(2);
  board.write(booth_file_bytes(3, {1}), &voters);
  run(pack_database, board);
  board.dir.write("VOTE.TMP", "an interrupted run's copy");
  board.dir.write("VOTE.UTM", "and its voters");
  ::setenv("TALLY_OPEN_WAIT", "1", 1);
  DosFile editor;
  ASSERT_EQ(dos_open(board.names.booth_file, "r+b", editor), DosStatus::ok);
  EXPECT_EQ(restore(board, 1), maint_exit_booth_not_openable);
  dos_close(editor);
  ::unsetenv("TALLY_OPEN_WAIT");
  std::string output;
  EXPECT_EQ(restore(board, 1, &output), maint_exit_completed) << output;
  EXPECT_NE(output.find("left by an interrupted run"), std::string::npos) << output;
  EXPECT_EQ(board.read("VOTE.QST"), booth_file_bytes(3, {1}));
  EXPECT_EQ(board.read("VOTE.USR"), voters);
}

}  // namespace
