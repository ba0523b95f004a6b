/*
 * Zeroes the vote counters in a copy of the booth file and swaps that copy in, then empties and
 * removes the voter file. reset_database first holds both files and starts a backup, and it makes
 * both new files before the commit. The backup is sealed just before the commit and placed only
 * after the voter file has been dealt with. Up to the commit a failure returns at once and leaves
 * the old pair as it was; later failures need an exit code that admits the change.
 */
#include "maint/reset.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/booth_bytes.h"
#include "common/step_seam.h"
#include "maint/backup.h"
#include "maint/pair_open.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_file.h"
#include "tools/kept_name.h"

namespace {

// Copies the booth file with the counters of every whole record zeroed; a
// partial record at the end is copied as it is. Returns false when a read or
// write failed; `count` receives the number of records reset.
bool write_reset_copy(DosFile& booths, DosFile& target, int& count) {
  // Checked before the cast below, which would turn a negative length into a huge size.
  const std::int64_t length = dos_file_length(booths);
  if (length < 0) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (dos_read_at(booths, 0, bytes.data(), bytes.size()) != bytes.size()) return false;
  // The division drops a partial record: four whole records and 560 further bytes give 4, and
  // those bytes are still written out below.
  count = static_cast<int>(bytes.size() / BoothRecordSize);
  for (int n = 0; n < count; ++n) {
    std::memset(bytes.data() + static_cast<std::size_t>(n) * BoothRecordSize + BoothVotesOffset, 0,
                BoothCountersSize);
  }
  // The flush counts as part of the write, since commit_new_booths expects its file to be on disk
  // before the rename.
  return dos_write(target, bytes.data(), bytes.size()) == bytes.size() && dos_flush(target);
}

}  // namespace

int reset_database(ToolConsole& console, const BoardFiles& names) {
  console_printf(console, "\n\r " CP437_SQUARE " RESET Tallybox Voting Booth Database file \"%s\"",
                 names.booth.c_str());
  const BoardFiles files = board_files(kept_name(names.booth), kept_name(names.voter));
  HeldPair pair;
  PendingBackup backup;
  // `refused` keeps the first failure: each later stage runs only while it is still
  // maint_exit_completed, so backups are not touched until both files are held.
  int refused = hold_booths(console, names, files, pair);
  if (refused == maint_exit_completed) refused = hold_voters(console, names, files, pair);
  if (refused == maint_exit_completed) refused = settle_backups(console, names, files);
  if (refused == maint_exit_completed) {
    refused = start_backup(console, names, files, pair, true, backup);
  }
  if (refused != maint_exit_completed) return refused;
  console_printf(console, "\n\r " CP437_SQUARE " Open \"%s\" for read", names.booth.c_str());
  console_write(console, "\n\r");

  // Declared after `pair` and so destroyed before it: the new files are deleted while the old ones
  // are still held.
  NewPair made(files);  // until the commit, only the new files go when the run stops
  if (dos_create_new(files.booth_temp, made.booths.file) != DosStatus::ok) {
    return replacement_failed(console, "create", names.booth_temp);
  }
  maint_step_done();
  int count = 0;
  if (!write_reset_copy(pair.booths.file, made.booths.file, count)) {
    return replacement_failed(console, "write to", names.booth_temp);
  }
  maint_step_done();
  console_printf(console, "\n\r " CP437_SQUARE " Total %d Voting Booth(s) Reset", count);
  // Nothing is written to this file, so it stays empty. It has to exist before the commit, so that
  // a run stopped right after it leaves an empty voter file to be put in place.
  if (pair.voters.is_open()) {
    if (dos_create_new(files.voter_temp, made.voters.file) != DosStatus::ok) {
      return replacement_failed(console, "create", names.voter_temp);
    }
    maint_step_done();
  }
  refused = seal_backup(console, names, backup);
  if (refused != maint_exit_completed) return refused;
  refused = commit_new_booths(console, names, files, made);
  if (refused != maint_exit_completed) return refused;

  bool removed = false;
  if (pair.voters.is_open()) {
    // Renaming before removing means a stop between the two leaves an empty voter file, not the
    // old marks. If the rename fails, the && below skips the removal.
    removed = dos_replace(files.voter_temp, files.voter) == DosStatus::ok;
    maint_step_done();
    removed = removed && dos_remove(files.voter) == DosStatus::ok;
    dos_sync_directory(files.voter);
    maint_step_done();
  }
  if (removed) {
    console_printf(console, "\n\r " CP437_SQUARE " Removed USER file \"%s\"", names.voter.c_str());
    const int placed = failed_after_change(console, place_backup(console, names, backup));
    if (placed == maint_exit_completed) tell_backup_kept(console, names, backup);
    return placed;
  }
  console_printf(console, "\n\r " CP437_SQUARE " Unable to Remove USER file \"%s\"",
                 names.voter.c_str());
  // Without a voter file no caller has a recorded vote: the reset is complete.
  const int placed = failed_after_change(console, place_backup(console, names, backup));
  if (placed == maint_exit_completed) tell_backup_kept(console, names, backup);
  // With a voter file held, its failed removal sets the exit code whatever became of the backup;
  // without one, the backup's result does.
  return pair.voters.is_open() ? maint_exit_voter_not_removable : placed;
}
