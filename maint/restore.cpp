#include "maint/restore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/booth_record.h"
#include "common/step_seam.h"
#include "common/voter_record.h"
#include "maint/backup.h"
#include "maint/backup_file.h"
#include "maint/pair_open.h"
#include "net/side_file.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_file.h"
#include "tools/held_open.h"
#include "tools/kept_name.h"

namespace {

// The backup, open and checked whole, or the exit code after the message.
int open_checked(ToolConsole& console, const std::string& name, const std::string& shown,
                 OpenBackup& backup) {
  errno = 0;
  bool missing = false;
  const BackupCheck check = open_backup(name, backup, &missing);
  if (check == BackupCheck::unreadable) {
    console_printf(console, "\n\r " CP437_SQUARE " Error Opening \"%s\", Program Terminated",
                   shown.c_str());
    console_printf(
        console, "\n\r " CP437_SQUARE " Reason: %s",
        open_failure_reason(missing ? DosStatus::not_found : DosStatus::io_error, errno).c_str());
    return maint_exit_backup_not_usable;
  }
  if (check != BackupCheck::whole) {
    console_printf(console,
                   "\n\r " CP437_SQUARE " \"%s\" cannot be restored: %s, Program Terminated",
                   shown.c_str(), backup_check_text(check));
    return maint_exit_backup_not_usable;
  }
  return maint_exit_completed;
}

// The network's side file goes back with the pair: the backup's own when it
// holds one, else the present one. Either way it no longer matches what the
// network heard since: its map of records is cleared and it takes a new
// incarnation, begun afresh, so that no question id or file name given after
// the backup is given again. The backup's map of records stays: it was taken
// with the booth file it is restored with, and it is how the records know
// their question ids (never by their texts). The present file's map belongs
// to records the restored booth file may not hold: it is cleared, and the
// next import gives this system's own records back their ids from its own
// signed entries. The next import brings back from the network what left
// this system after the backup. Written before the commit: a stop on either side of the commit
// leaves a side file begun afresh, which any pair can start from, and never
// one that maps records the restored booth file does not hold.
// The side file of the opened backup: read from the file opened and checked,
// since the settling of a stopped run's backup may have moved the names.
SideStatus read_backup_side(OpenBackup& backup, SideState& side) {
  std::vector<std::uint8_t> bytes(backup.header.side_length);
  if (dos_read_at(backup.side, 0, bytes.data(), bytes.size()) != bytes.size()) {
    return SideStatus::io_error;
  }
  return decode_side(bytes.data(), bytes.size(), side);
}

int renew_side_file(ToolConsole& console, const BoardFiles& files, OpenBackup& backup) {
  const std::string present = side_file_beside(files.booth);
  const bool from_backup = backup.header.has_side;
  if (!from_backup && present.empty()) return maint_exit_completed;
  SideState side;
  const SideStatus read =
      from_backup ? read_backup_side(backup, side) : read_side_file(present, side);
  if (read != SideStatus::ok) {
    if (!from_backup) return maint_exit_completed;  // tallynet begins a lost one afresh
    console_printf(console,
                   "\n\r " CP437_SQUARE
                   " The network side file in the backup is %s, Program Terminated",
                   side_status_text(read));
    return maint_exit_backup_not_usable;
  }
  // The counts of exports and changes never go back while the present file
  // tells them: the links know this system's changes by those numbers.
  SideState now;
  if (from_backup && !present.empty() && read_side_file(present, now) == SideStatus::ok) {
    side.exports = std::max(side.exports, now.exports);
    side.changes = std::max(side.changes, now.changes);
  }
  if (!from_backup) side.places.clear();
  side.incarnation = draw_incarnation();
  side.fresh = true;
  const std::string target = present.empty() ? sibling_name(files.booth, ".NET") : present;
  std::string error;
  if (!write_side_file(target, side, error)) {
    console_printf(console, "\n\r " CP437_SQUARE " %s, Program Terminated", error.c_str());
    return maint_exit_file_operation_failed;
  }
  maint_step_done();
  console_printf(console,
                 "\n\r " CP437_SQUARE " %s the network side file \"%s\" and began it afresh",
                 from_backup ? "Restored" : "Kept", target.c_str());
  return maint_exit_completed;
}

}  // namespace

int restore_database(ToolConsole& console, const BoardFiles& names, int number) {
  const std::string shown = backup_name(names.booth, number);
  console_printf(console,
                 "\n\r " CP437_SQUARE
                 " RESTORE Tallybox Voting Booth Database file \"%s\" from \"%s\"",
                 names.booth.c_str(), shown.c_str());
  const BoardFiles files = board_files(kept_name(names.booth), kept_name(names.voter));
  HeldPair pair;
  int refused = hold_booths(console, names, files, pair);
  if (refused == maint_exit_completed) refused = hold_voters(console, names, files, pair);
  if (refused != maint_exit_completed) return refused;

  OpenBackup backup;
  refused = open_checked(console, backup_name(files.booth, number), shown, backup);
  if (refused != maint_exit_completed) return refused;
  const BackupHeader& header = backup.header;
  console_printf(console,
                 "\n\r " CP437_SQUARE " Total %d Voting Booth(s) and %d User Record(s) in \"%s\"",
                 static_cast<int>(header.booth_length / BoothRecordSize),
                 static_cast<int>(header.voter_length / VoterRecordSize), shown.c_str());

  // Opened first: a backup a stopped run left is placed now and moves the
  // numbers the sysop saw.
  refused = settle_backups(console, names, files);
  if (refused != maint_exit_completed) return refused;
  // The pair restored over is kept first, so that a RESTORE of the wrong
  // number is undone by RESTORE 1.
  PendingBackup kept;
  refused = start_backup(console, names, files, pair, pair.voters.is_open(), kept);
  if (refused != maint_exit_completed) return refused;

  NewPair made(files);
  if (dos_create_new(files.booth_temp, made.booths.file) != DosStatus::ok) {
    return replacement_failed(console, "create", names.booth_temp);
  }
  maint_step_done();
  if (!copy_backup_booths(backup, made.booths.file) || !dos_flush(made.booths.file)) {
    return replacement_failed(console, "write to", names.booth_temp);
  }
  maint_step_done();
  // Without a voter file in the backup, an empty one takes the present
  // file's place before it goes, so that no caller's marks outlive the
  // counters they belong to.
  const bool replace_voters = header.has_voters || pair.voters.is_open();
  if (replace_voters) {
    if (dos_create_new(files.voter_temp, made.voters.file) != DosStatus::ok) {
      return replacement_failed(console, "create", names.voter_temp);
    }
    maint_step_done();
    if (!copy_backup_voters(backup, made.voters.file) || !dos_flush(made.voters.file)) {
      return replacement_failed(console, "write to", names.voter_temp);
    }
    maint_step_done();
  }
  refused = renew_side_file(console, files, backup);
  if (refused != maint_exit_completed) return refused;
  // The commit: from here on the restored booth file is the booth file.
  refused = seal_backup(console, names, kept);
  if (refused != maint_exit_completed) return refused;
  refused = commit_new_booths(console, names, files, made);
  if (refused != maint_exit_completed) return refused;
  if (replace_voters) {
    // A failed rename leaves the .UTM: the next program to hold the booth
    // file puts it in place.
    if (dos_replace(files.voter_temp, files.voter) != DosStatus::ok) {
      return failed_after_change(console, replacement_failed(console, "rename", names.voter_temp));
    }
    maint_step_done();
    if (!header.has_voters) {
      if (dos_remove(files.voter) != DosStatus::ok) {
        console_printf(console, "\n\r " CP437_SQUARE " Unable to Remove USER file \"%s\"",
                       names.voter.c_str());
        return maint_exit_voter_not_removable;
      }
      console_printf(console, "\n\r " CP437_SQUARE " Removed USER file \"%s\"",
                     names.voter.c_str());
    }
    dos_sync_directory(files.voter);
    maint_step_done();
  }
  console_printf(console, "\n\r " CP437_SQUARE " Restored \"%s\" and \"%s\" from \"%s\"",
                 names.booth.c_str(), names.voter.c_str(), shown.c_str());
  if (!kept.made) return maint_exit_completed;
  refused = failed_after_change(console, place_backup(console, names, kept));
  if (refused != maint_exit_completed) return refused;
  console_printf(console,
                 "\n\r " CP437_SQUARE
                 " Kept the pair it replaced as \"%s\" (RESTORE 1 puts it back);"
                 " the older backups moved up one number",
                 backup_name(names.booth, 1).c_str());
  return maint_exit_completed;
}
