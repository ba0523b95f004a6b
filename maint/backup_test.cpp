// The backups PACK and RESET keep, and RESTORE putting one back.
#include "maint/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "common/booth_bytes.h"
#include "maint/backup_setting.h"
#include "maint/pack.h"
#include "maint/reset.h"
#include "maint/restore.h"
#include "maint/testing/backup_fixtures.h"
#include "platform/dos_file_seam.h"
#include "tools/testing/tool_fixtures.h"

namespace {

// A board in a directory of its own. `names` is built from `dir`, which therefore has to be
// declared first.
struct Board {
  TestTempDir dir;
  BoardFiles names = board_names(dir / "VOTE.QST");
  // A null `voters` removes the voter file, so a board that is written again does not keep the one
  // from the time before.
  void write(const std::string& booths, const std::string* voters) const {
    dir.write("VOTE.QST", booths);
    if (voters != nullptr) {
      dir.write("VOTE.USR", *voters);
    } else {
      ::unlink(names.voter.c_str());
    }
  }
  // A missing file gives nullopt and an empty one an empty string, so that the tests can tell a
  // voter file that was removed from one that was emptied.
  std::optional<std::string> read(const char* name) const {
    if (!dos_file_exists(dir / name)) return std::nullopt;
    return dir.read(name);
  }
  KeptPair backup(int n) const { return kept_pair(backup_name(names.booth, n)); }
  bool has_backup(int n) const { return backup_exists(backup_name(names.booth, n)); }
  // The live files in the same form as a backup, so that the two compare directly. A missing booth
  // file counts as an empty one.
  KeptPair live() const {
    const std::optional<std::string> voters = read("VOTE.USR");
    return pair_of(read("VOTE.QST").value_or(""), voters ? &*voters : nullptr);
  }
};

using MaintRun = int (*)(ToolConsole&, const BoardFiles&);

// For runs that have to succeed. A failure is recorded with the captured output, and the test goes
// on.
int run(MaintRun command, const Board& board) {
  ToolConsole console = console_capture();
  const int code = command(console, board.names);
  EXPECT_EQ(code, maint_exit_completed) << console.captured;
  return code;
}

// Unlike run(), this leaves the exit code to the caller, since many tests expect a refusal.
// `output` is replaced and not added to, so a string used again holds the text of the last RESTORE
// alone.
int restore(const Board& board, int n, std::string* output = nullptr) {
  ToolConsole console = console_capture();
  const int code = restore_database(console, board.names, n);
  if (output != nullptr) *output = console.captured;
  return code;
}

TEST(Backup, PackOrResetThenRestoreGivesBackBothFilesByteForByte) {
  // Six booths and 100 bytes of another, and below three voters and a few stray bytes. The backup
  // has to give back such tails too, although they are no whole records.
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
    // Had the run left the booth file as it was, getting the same bytes back from RESTORE would
    // prove nothing.
    ASSERT_NE(board.read("VOTE.QST"), booths) << c.name << ": the run changed nothing";
    EXPECT_EQ(board.backup(1), pair_of(booths, c.with_voters ? &voters : nullptr)) << c.name;
    if (c.later) c.later(board);
    std::string output;
    EXPECT_EQ(restore(board, 1, &output), maint_exit_completed) << c.name << output;
    EXPECT_EQ(board.read("VOTE.QST"), booths) << c.name;
    // For a pair kept without a voter file, RESTORE has to remove the one made since, not leave it
    // beside the older booths.
    EXPECT_EQ(board.read("VOTE.USR"), c.with_voters ? std::optional(voters) : std::nullopt)
        << c.name;
    EXPECT_FALSE(dos_file_exists(board.names.booth_temp)) << c.name;
    EXPECT_FALSE(dos_file_exists(board.names.voter_temp)) << c.name;
    // The backup stays: a second RESTORE gives the same again.
    EXPECT_TRUE(board.backup(1).whole) << c.name;
    // Whole records are what is counted: the 100 bytes after the sixth booth and the "partial"
    // after the third voter add nothing. Without a voter file the count is 0.
    const std::string total = std::string("Total 6 Voting Booth(s) and ") +
                              (c.with_voters ? "3" : "0") + " User Record(s) in";
    EXPECT_NE(output.find(total), std::string::npos) << c.name << output;
  }
}

// Board number `n`: a booth file that no other number has.
std::string board_booths(int n) {
  // Board 1 has two booths, board 2 has three and so on, so even the length of a kept booth file
  // tells which board it came from.
  return booth_file_bytes(n + 1, {});
}

TEST(Backup, TheNewestComeFirstAndOnlyTheSettingsNumberIsKept) {
  Board board;
  const std::string voters = voter_file_bytes(2);
  // The board is written anew before each RESET, so the backup made by run `n` holds board `n` and
  // not what the RESET before it left.
  auto reset_board = [&](int n) {
    board.write(board_booths(n), &voters);
    run(reset_database, board);
  };
  for (int n = 1; n <= 5; ++n) reset_board(n);
  // Three by default: boards 5, 4 and 3, newest first.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(board.backup(k), pair_of(board_booths(6 - k), &voters));
  EXPECT_FALSE(board.has_backup(4));
  // Number 0 is the name VOTE.BTM, under which a backup is made before it gets its number. A
  // finished run leaves nothing there.
  EXPECT_FALSE(backup_exists(backup_name(board.names.booth, 0)));
  // RESTORE keeps the pair it replaces first; the oldest, the one restored,
  // falls off the end.
  const KeptPair reset_five = board.live();
  // The backup restored is number 3, the very one that falls off when the replaced pair is kept.
  // Its contents still have to arrive: board 3 becomes live, the pair left by RESET goes to number
  // 1, and boards 5 and 4 move to 2 and 3.
  EXPECT_EQ(restore(board, 3), maint_exit_completed);
  EXPECT_EQ(board.read("VOTE.QST"), board_booths(3));
  EXPECT_EQ(board.backup(1), reset_five);
  EXPECT_EQ(board.backup(2), pair_of(board_booths(5), &voters));
  EXPECT_EQ(board.backup(3), pair_of(board_booths(4), &voters));

  {
    // The configuration file's keyword, and the environment above it.
    board.dir.write("Tallybox.CFG", "AllowAdd No\r\n  keepbackups   5  ; a week of them\r\n");
    reset_board(6);
    reset_board(7);
    // With five kept, boards 7 and 6 come first, then the pair the RESTORE replaced, then boards 5
    // and 4, so board 4 is number 5.
    EXPECT_EQ(board.backup(5), pair_of(board_booths(4), &voters));
    // The last number there is, far past the setting, goes too.
    ASSERT_EQ(0, std::rename(backup_name(board.names.booth, 5).c_str(),
                             backup_name(board.names.booth, MaxBackups).c_str()));
    // The environment's 1 wins over the 5 in the configuration file, which is still there. A lower
    // setting also removes what an earlier, higher one had kept.
    BackupsSetTo one("1");
    reset_board(8);
    EXPECT_EQ(board.backup(1), pair_of(board_booths(8), &voters));
    for (int k = 2; k <= 6; ++k) EXPECT_FALSE(board.has_backup(k)) << k;
    EXPECT_FALSE(board.has_backup(MaxBackups));
  }
  {
    BackupsSetTo none("0");
    reset_board(9);
    // With 0 a run makes no backup but removes none either: board 8 is still number 1, and board 9
    // was not kept.
    EXPECT_EQ(board.backup(1), pair_of(board_booths(8), &voters)) << "0 keeps none";
    EXPECT_FALSE(board.has_backup(2));
  }
}

TEST(Backup, AValueThatIsNoNumberKeepsTheDefaultAndSaysSo) {
  // The numbers -1 and 100 lie just outside the range 0 to 99. "3 please" begins with a good
  // number, so the whole value has to be one.
  for (const char* value : {"", "three", "-1", "100", "3 please"}) {
    Board board;
    board.write(board_booths(1), nullptr);
    BackupsSetTo odd(value);
    ToolConsole console = console_capture();
    EXPECT_EQ(reset_database(console, board.names), maint_exit_completed) << value;
    EXPECT_NE(console.captured.find("Ignored TALLY_BACKUPS \"" + std::string(value) + "\""),
              std::string::npos)
        << console.captured;
    // The refused value must not act as 0: the run still makes its backup.
    EXPECT_TRUE(board.backup(1).whole) << value;
  }
}

TEST(Backup, TheKeywordIsReadAsTheConfigurationFileReadsEveryKeyword) {
  // Of two lines the later wins, so 4 and then 6 gives 6. The keyword has to match as a whole
  // word, which KeepBackupsNow does not. The byte 0x1a ends the text as in DOS, so a keyword
  // behind it is not seen.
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
  // Stopped between moving B01 up and renaming the new one into place, the
  // oldest half taken apart and the new one half made; or an earlier
  // release's run stopped with its one-file backup half written.
  for (const char* left : {"directories", "release 2.00's file"}) {
    Board stopped;
    // Leaves boards 3, 2 and 1 as the backups 1, 2 and 3, from which the stopped state is then
    // made by hand.
    for (int n = 1; n <= 3; ++n) {
      stopped.write(board_booths(n), nullptr);
      run(reset_database, stopped);
    }
    const std::string s = stopped.names.booth;
    // Number -1 is the name a backup has on its way out. Board 1 goes there and loses its
    // manifest, then boards 2 and 3 move up to the numbers 3 and 2, which leaves number 1 free.
    // The highest is moved first, so that each new name is free when it is needed.
    ASSERT_EQ(::rename(backup_name(s, 3).c_str(), backup_name(s, -1).c_str()), 0);
    ::unlink(backup_manifest_name(backup_name(s, -1)).c_str());
    ASSERT_EQ(::rename(backup_name(s, 2).c_str(), backup_name(s, 3).c_str()), 0);
    ASSERT_EQ(::rename(backup_name(s, 1).c_str(), backup_name(s, 2).c_str()), 0);
    // Both kinds of leftover stand under the same name VOTE.BTM, once as a directory and once as a
    // plain file, and the next run has to clear away either.
    if (std::string(left) == "directories") {
      ASSERT_EQ(dos_make_directory(backup_name(s, 0)), DosStatus::ok);
      stopped.dir.write("VOTE.BTM/BOOTHS.QST", "half a backup");
    } else {
      stopped.dir.write("VOTE.BTM", "half a backup");
    }
    stopped.write(board_booths(4), nullptr);
    run(reset_database, stopped);
    // Board 4 takes the free number 1 while boards 3 and 2 stay at 2 and 3. Had the run moved them
    // up again, board 2 would have gone from number 3 past the limit of three.
    EXPECT_EQ(stopped.backup(1), pair_of(board_booths(4), nullptr)) << left;
    EXPECT_EQ(stopped.backup(2), pair_of(board_booths(3), nullptr)) << left;
    EXPECT_EQ(stopped.backup(3), pair_of(board_booths(2), nullptr)) << left;
    // Both working names are empty again: the half-made backup and the half-removed one are gone.
    EXPECT_FALSE(backup_exists(backup_name(s, 0))) << left;
    EXPECT_FALSE(backup_exists(backup_name(s, -1))) << left;
  }
}

TEST(Backup, NoOlderBackupIsPushedOutForNothing) {
  Board board;
  const std::string voters = voter_file_bytes(2);
  board.write(booth_file_bytes(3, {1}), &voters);
  run(pack_database, board);
  run(pack_database, board);  // nothing left to drop
  // Number 1 still holds the pair from before the first PACK, so the second, which had nothing to
  // change, neither made a backup nor moved this one.
  EXPECT_EQ(board.backup(1), pair_of(booth_file_bytes(3, {1}), &voters));
  EXPECT_FALSE(board.has_backup(2));
  // The newest backup already holds the pair (a run repeated after a stop):
  // nothing is pushed out for a second copy of it.
  Board again;
  again.write(booth_file_bytes(3, {1}), &voters);
  // Here the PACK does have a booth to drop, unlike the second one above. What spares it a new
  // backup is that number 1 already equals the live pair.
  ASSERT_TRUE(plant_backup(backup_name(again.names.booth, 1), again.live()));
  run(pack_database, again);
  EXPECT_EQ(again.backup(1), pair_of(booth_file_bytes(3, {1}), &voters));
  EXPECT_FALSE(again.has_backup(2));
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
  // Both commands run on the same board, which works because the refused PACK leaves the files and
  // the planted link as they were for the RESET.
  for (MaintRun command : {pack_database, reset_database}) {
    ToolConsole console = console_capture();
    EXPECT_EQ(command(console, board.names), maint_exit_file_operation_failed);
    // The `/` binds before the `+`, so the closing quotation mark is part of the name joined to
    // the directory, and the text searched for is the whole quoted path.
    EXPECT_NE(console.captured.find("Unable to create \"" + board.dir / "VOTE.BTM\""),
              std::string::npos)
        << console.captured;
    // The message also names the setting with which the run can go ahead without a backup.
    EXPECT_NE(console.captured.find("TALLY_BACKUPS=0"), std::string::npos);
    EXPECT_EQ(board.read("VOTE.QST"), booths);
    EXPECT_EQ(board.read("VOTE.USR"), voters);
    EXPECT_EQ(elsewhere.read("target"), "untouched");
    // The new booth file is not even begun: the backup comes before any work on the live pair.
    EXPECT_FALSE(dos_file_exists(board.names.booth_temp));
  }
}

// Every case puts something at number 2, or nothing, and expects the same: the exit code for a
// backup that cannot be used, a message that tells the kinds of trouble apart, and a board left as
// it was.
TEST(Restore, ABackupThatIsMissingOrNotWholeChangesNothing) {
  const std::string voters = voter_file_bytes(2);
  const KeptPair kept = pair_of(booth_file_bytes(3, {1}), &voters);
  TestTempDir model;
  // A sound one-file backup is made once in a directory of its own. Its bytes are then changed in
  // memory for the cases below.
  ASSERT_TRUE(plant_single_file_backup(model / "ONE", kept));
  const std::string single = model.read("ONE");
  std::string flipped = single;
  flipped[100] ^= 0x20;
  std::string no_voters_but_bytes = single;
  // Clearing this byte leaves the voter file's bytes and the total length in place, so the header
  // contradicts what follows it. The backup has to be refused, not restored without its voters.
  no_voters_but_bytes[10] = 0;
  struct Case {
    const char* name;
    // Makes backup 2 of the board in `dir`; none: no such backup.
    std::function<void(const TestTempDir&)> plant;
    const char* says;
  };
  auto file = [](std::string bytes) {
    return [bytes](const TestTempDir& dir) { dir.write("VOTE.B02", bytes); };
  };
  // A backup directory with one of its files then changed.
  auto directory = [&](const char* inner, std::function<std::string(std::string)> change) {
    // The function returned here is called long after directory() has ended, so `inner` and
    // `change` are copied into it. `kept` can stay a reference because it lives until the test
    // ends.
    return [&kept, inner, change](const TestTempDir& dir) {
      ASSERT_TRUE(plant_backup(dir / "VOTE.B02", kept));
      const std::string name = std::string("VOTE.B02/") + inner;
      const std::string bytes = change(dir.read(name));
      ::unlink((dir / name).c_str());
      // "(none)" is the sign from `gone` that the file stays away. Anything else is written as a
      // new file after the old one has been unlinked.
      if (bytes != "(none)") dir.write(name, bytes);
    };
  };
  auto flip = [](std::string bytes) {
    // A single bit in the middle changes the contents but not the length, so just a checksum can
    // show it.
    bytes[bytes.size() / 2] ^= 0x01;
    return bytes;
  };
  auto cut = [](std::string bytes) { return bytes.substr(0, bytes.size() - 1); };
  auto gone = [](std::string) { return std::string("(none)"); };
  const Case cases[] = {
      {"missing", nullptr, "Error Opening"},
      {"one file, cut short", file(single.substr(0, single.size() - 1)), "cut short or damaged"},
      {"one file, one byte changed", file(flipped), "cut short or damaged"},
      {"one file, longer", file(single + "x"), "cut short or damaged"},
      {"one file, flags disagree with the lengths", file(no_voters_but_bytes),
       "cut short or damaged"},
      {"another file", file(std::string(2000, 'x')), "no backup of a board"},
      {"empty", file(std::string()), "no backup of a board"},
      {"booth file changed", directory("BOOTHS.QST", flip), "cut short or damaged"},
      {"voter file changed", directory("VOTERS.USR", flip), "cut short or damaged"},
      {"voter file cut short", directory("VOTERS.USR", cut), "cut short or damaged"},
      {"voter file longer", directory("VOTERS.USR", [](std::string b) { return b + "x"; }),
       "cut short or damaged"},
      {"voter file missing", directory("VOTERS.USR", gone), "cut short or damaged"},
      {"manifest changed", directory("MANIFEST", flip), "cut short or damaged"},
      {"manifest missing", directory("MANIFEST", gone), "cut short or damaged"},
  };
  for (const Case& c : cases) {
    Board board;
    board.write(booth_file_bytes(2, {}), &voters);
    // The case "missing" has no function to call, and so number 2 does not exist.
    if (c.plant) c.plant(board.dir);
    std::string output;
    EXPECT_EQ(restore(board, 2, &output), maint_exit_backup_not_usable) << c.name;
    EXPECT_NE(output.find(c.says), std::string::npos) << c.name << output;
    EXPECT_EQ(board.read("VOTE.QST"), booth_file_bytes(2, {})) << c.name;
    EXPECT_EQ(board.read("VOTE.USR"), voters) << c.name;
    EXPECT_FALSE(dos_file_exists(board.names.booth_temp)) << c.name;
    // Number 1 was free from the start, so a backup made before the chosen one was found to be bad
    // would show up here.
    EXPECT_FALSE(board.has_backup(1)) << c.name << ": no backup of a pair left unchanged";
    EXPECT_FALSE(board.has_backup(0)) << c.name;
  }
}

// Traces which pair has which number through two RESTOREs of number 1 and a third without backups.
// Each of the first two swaps the live pair with the newest backup and moves the others up.
TEST(Restore, TheRestoredPairIsKeptFirstSoThatRestoreOneUndoesIt) {
  Board board;
  const std::string voters = voter_file_bytes(4);
  const KeptPair first = pair_of(booth_file_bytes(5, {1, 3}), &voters);
  board.write(first.booths, &voters);
  run(pack_database, board);
  // Votes since the PACK: what a RESTORE of the wrong number would lose.
  board.dir.write("VOTE.USR", voter_file_bytes(6));
  // The packed booths with six voters: a pair that no backup holds until the RESTORE keeps it.
  const KeptPair voted = board.live();
  std::string output;
  ASSERT_EQ(restore(board, 1, &output), maint_exit_completed) << output;
  EXPECT_EQ(board.live(), first);
  EXPECT_EQ(board.backup(1), voted);
  EXPECT_EQ(board.backup(2), first);
  EXPECT_NE(output.find("Kept the pair it replaced as \"" + board.dir / "VOTE.B01\""),
            std::string::npos)
      << output;
  // Number 1 is now the pair with the later votes. It becomes live, the pair it replaces takes
  // number 1, and the two older backups move to 2 and 3. The same pair may therefore be kept
  // twice, as `first` is here.
  ASSERT_EQ(restore(board, 1, &output), maint_exit_completed) << output;
  EXPECT_EQ(board.live(), voted) << "RESTORE 1 undid the RESTORE";
  EXPECT_EQ(board.backup(1), first);
  EXPECT_EQ(board.backup(2), voted);
  EXPECT_EQ(board.backup(3), first);
  EXPECT_FALSE(board.has_backup(4));
  {
    // Without backups RESTORE keeps nothing and says nothing of it.
    BackupsSetTo none("0");
    ASSERT_EQ(restore(board, 1, &output), maint_exit_completed) << output;
    // The live pair changed, so the RESTORE was carried out although nothing was kept. Number 1,
    // its source, stays where it is.
    EXPECT_EQ(board.live(), first);
    EXPECT_EQ(output.find("Kept"), std::string::npos) << output;
    EXPECT_EQ(board.backup(1), first);
  }
}

TEST(Backup, AnEarlierReleasesOneFileBackupIsRestoredAndMovesUpWithTheNewOnes) {
  Board board;
  const std::string voters = voter_file_bytes(3);
  const KeptPair old = pair_of(booth_file_bytes(4, {}), &voters);
  ASSERT_TRUE(plant_single_file_backup(board.dir / "VOTE.B01", old));
  board.write(booth_file_bytes(5, {2}), &voters);
  const KeptPair before = board.live();
  run(pack_database, board);
  EXPECT_EQ(board.backup(1), before);
  EXPECT_EQ(board.backup(2), old);
  // The old backup was moved up by its name alone: it is still a single file and was not turned
  // into a directory.
  EXPECT_EQ(dos_path_kind(board.dir / "VOTE.B02"), DosNameKind::file);
  std::string output;
  // The form is found from what is there and not from the number, so the one-file backup can be
  // restored from number 2 as well.
  ASSERT_EQ(restore(board, 2, &output), maint_exit_completed) << output;
  EXPECT_EQ(board.live(), old);
}

// Compares inode numbers from before and after the run. Equal numbers mean that the backup has the
// very file that was live, so no second copy of its bytes was written.
TEST(Backup, TheBackupIsTheReplacedFilesThemselvesNotACopy) {
  struct Case {
    const char* name;
    MaintRun command;
    std::string booths;
    bool voters_linked;  // else copied: the run leaves the voter file in use
  };
  const Case cases[] = {
      {"PACK", pack_database, booth_file_bytes(4, {1}), true},
      {"RESET", reset_database, booth_file_bytes(4, {}), true},
      {"PACK that only cuts a partial record", pack_database, booth_file_bytes(3, {}) + "partial",
       false},
  };
  for (const Case& c : cases) {
    Board board;
    const std::string voters = voter_file_bytes(3);
    board.write(c.booths, &voters);
    struct stat booths_before {
    }, voters_before{};
    ASSERT_EQ(::stat(board.names.booth.c_str(), &booths_before), 0);
    ASSERT_EQ(::stat(board.names.voter.c_str(), &voters_before), 0);
    run(c.command, board);
    const std::string b01 = backup_name(board.names.booth, 1);
    struct stat booths_kept {
    }, voters_kept{};
    ASSERT_EQ(::stat(backup_booths_name(b01).c_str(), &booths_kept), 0) << c.name;
    ASSERT_EQ(::stat(backup_voters_name(b01).c_str(), &voters_kept), 0) << c.name;
    EXPECT_EQ(booths_kept.st_ino, booths_before.st_ino) << c.name;
    // When PACK merely cuts a partial booth record, it goes on using the same voter file. A link
    // would then give the backup and the board one file, and later votes would change both, so
    // this one is a copy with an inode of its own.
    EXPECT_EQ(voters_kept.st_ino == voters_before.st_ino, c.voters_linked) << c.name;
    EXPECT_EQ(board.backup(1), pair_of(c.booths, &voters)) << c.name;
    // Nothing the board does later reaches the backup.
    board.dir.write("VOTE.USR", voter_file_bytes(5));
    EXPECT_EQ(board.backup(1), pair_of(c.booths, &voters)) << c.name;
  }
}

// The voter file of the backup on its way out is used again for the new live one, unless another
// name still leads to it. Both ways have to end with the same bytes.
TEST(Backup, APackThatPushesTheOldestOutWritesItsVoterFileOverThatBackups) {
  for (const bool second_name : {false, true}) {
    Board board;
    const std::string voters = voter_file_bytes(5);
    std::vector<KeptPair> older;
    for (int n = 1; n <= 3; ++n) {
      // Nine, eight and seven voters against the new five. The file used again is thus longer than
      // what goes into it and has to be cut to length.
      const std::string some = voter_file_bytes(10 - n);  // longer than the new one
      older.push_back(pair_of(board_booths(n), &some));
      ASSERT_TRUE(plant_backup(backup_name(board.names.booth, n), older.back()));
    }
    const std::string oldest_voters = backup_voters_name(backup_name(board.names.booth, 3));
    if (second_name) {
      // With a second link, writing over the file would also change what ELSEWHERE shows, so the
      // run has to make a new file.
      ASSERT_EQ(::link(oldest_voters.c_str(), (board.dir / "ELSEWHERE").c_str()), 0);
    }
    struct stat oldest {};
    ASSERT_EQ(::stat(oldest_voters.c_str(), &oldest), 0);
    board.write(booth_file_bytes(4, {1}), &voters);
    const KeptPair before = board.live();
    // A file made with the usual 0666 would come out as 0644 under this mask, so the 0640 expected
    // below cannot come from the mask alone.
    const mode_t mask = ::umask(0022);
    run(pack_database, board);
    ::umask(mask);
    EXPECT_EQ(board.backup(1), before);
    EXPECT_EQ(board.backup(2), older[0]);
    EXPECT_EQ(board.backup(3), older[1]);
    EXPECT_FALSE(board.has_backup(4));
    // The name for a backup on its way out is free again, so what was not used of the oldest has
    // been removed too.
    EXPECT_FALSE(board.has_backup(-1));
    struct stat now {};
    ASSERT_EQ(::stat(board.names.voter.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino == oldest.st_ino, !second_name) << second_name;
    EXPECT_EQ(now.st_mode & 0777, 0640u);
    Board expected;
    // The same pair packed with backups off gives the voter file that PACK writes when there is no
    // old one to use. The file used again must match it exactly, with nothing left of the longer
    // one.
    expected.write(booth_file_bytes(4, {1}), &voters);
    {
      BackupsSetTo none("0");
      run(pack_database, expected);
    }
    EXPECT_EQ(board.read("VOTE.USR"), expected.read("VOTE.USR"));
    if (second_name) {
      // The oldest backup has left the numbers, but its seven voters are intact under the other
      // name.
      EXPECT_EQ(board.dir.read("ELSEWHERE"), older[2].voters);
    }
  }
}

TEST(Backup, AVoterFileThatCannotBeLinkedIsCopied) {
  // The sysop's voter file on another file system, through a symbolic link:
  // no hard link reaches it from beside the booth file.
  if (::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no /dev/shm";
  // mkdtemp writes the final name over the X characters, so this has to be an array that can be
  // changed.
  char pattern[] = "/dev/shm/tally-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string elsewhere = pattern;
  Board board;
  const std::string voters = voter_file_bytes(3);
  const std::string booths = booth_file_bytes(4, {1});
  board.dir.write("VOTE.QST", booths);
  ASSERT_TRUE(write_whole(elsewhere + "/VOTE.USR", voters));
  ASSERT_EQ(::symlink((elsewhere + "/VOTE.USR").c_str(), board.names.voter.c_str()), 0);
  run(pack_database, board);
  EXPECT_EQ(board.backup(1), pair_of(booths, &voters));
  EXPECT_EQ(board.read("VOTE.USR")->size(), voters.size());
  // The length is the same but the bytes differ, so PACK did rewrite the voters. The backup
  // checked above still has the old bytes and so does not share them.
  EXPECT_NE(*board.read("VOTE.USR"), voters) << "the marks moved";
  // This directory does not belong to a TestTempDir, so it is removed here.
  std::filesystem::remove_all(elsewhere);
}

// A program that opened the booth file before a PACK's commit and gets its
// lock after it (a door waiting for the lock) is given the new booth file,
// never the old one that is now the backup.
struct PackBetweenOpenAndLock {
  // The hook is a plain function without an object to hold its state, so the state is static and
  // the test has to set it again for each case.
  static inline const BoardFiles* names = nullptr;
  static inline bool packed = false;
  static inline const char* ext = ".QST";
  static void on_open(const std::string& path) {
    // Acts once, on the first opened path that ends in `ext`, such as ".QST". Opens of other files
    // pass untouched.
    if (packed || path.size() < 4 || path.compare(path.size() - 4, 4, ext) != 0) return;
    // Set before the PACK, which opens the same files itself: without this and the removal of the
    // hook, on_open would be entered again from within.
    packed = true;
    dos_set_open_seam(nullptr);
    ToolConsole console = console_capture();
    EXPECT_EQ(pack_database(console, *names), maint_exit_completed) << console.captured;
  }
};

TEST(Backup, AnOpenThatLocksAfterTheCommitNeverWritesIntoTheBackup) {
  struct Case {
    const char* ext;
    const char* mode;
  };
  // Read and write as well as append, since both can write into a file that was replaced
  // meanwhile. The voter file is covered because this PACK drops a booth and so replaces the voter
  // file too.
  for (const Case& c : {Case{".QST", "r+b"}, Case{".QST", "a+b"}, Case{".USR", "r+b"}}) {
    const std::string what = std::string(c.ext) + " " + c.mode;
    Board board;
    const std::string voters = voter_file_bytes(3);
    const std::string booths = booth_file_bytes(4, {1});
    board.write(booths, &voters);
    PackBetweenOpenAndLock::names = &board.names;
    PackBetweenOpenAndLock::packed = false;
    PackBetweenOpenAndLock::ext = c.ext;
    dos_set_open_seam(PackBetweenOpenAndLock::on_open);
    DosFile file;
    const std::string& name = std::string(c.ext) == ".QST" ? board.names.booth : board.names.voter;
    ASSERT_EQ(dos_open(name, c.mode, file), DosStatus::ok) << what;
    dos_set_open_seam(nullptr);
    // Without this the test would also pass if the hook had not run and no PACK had come between
    // the open and the lock.
    ASSERT_TRUE(PackBetweenOpenAndLock::packed) << what;
    // The name now leads to the file PACK made, and the open handle has to be on that one. The
    // file first opened has become the backup, where the seven bytes written next would spoil it.
    EXPECT_TRUE(dos_names_open_file(name, file)) << what << ": the new file";
    EXPECT_EQ(dos_write(file, "written", 7), 7u) << what;
    dos_close(file);
    EXPECT_EQ(board.backup(1), pair_of(booths, &voters)) << what;
  }
}

TEST(Restore, SettlesAnInterruptedRunFirstAndWaitsForAHeldBoothFile) {
  Board board;
  const std::string voters = voter_file_bytes(2);
  board.write(booth_file_bytes(3, {1}), &voters);
  run(pack_database, board);
  // Both temporary files are planted after the PACK, as a run stopped in the middle leaves them.
  board.dir.write("VOTE.TMP", "an interrupted run's copy");
  board.dir.write("VOTE.UTM", "and its voters");
  ::setenv("TALLY_OPEN_WAIT", "1", 1);
  DosFile editor;
  // Holds the booth file as an editor would. With the short wait set above, the first RESTORE
  // gives up with the code for a booth file that cannot be opened.
  ASSERT_EQ(dos_open(board.names.booth, "r+b", editor), DosStatus::ok);
  EXPECT_EQ(restore(board, 1), maint_exit_booth_not_openable);
  dos_close(editor);
  ::unsetenv("TALLY_OPEN_WAIT");
  std::string output;
  EXPECT_EQ(restore(board, 1, &output), maint_exit_completed) << output;
  // The notice comes from the second RESTORE, so the one that was refused had left the temporary
  // files alone. They are settled once the booth file can be had, and the pair from before the
  // PACK then comes back whole.
  EXPECT_NE(output.find("left by an interrupted run"), std::string::npos) << output;
  EXPECT_EQ(board.read("VOTE.QST"), booth_file_bytes(3, {1}));
  EXPECT_EQ(board.read("VOTE.USR"), voters);
}

}  // namespace
