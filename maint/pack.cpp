// PACK, step by step (the order and why it is safe: pack.h).
#include "maint/pack.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/board_files.h"
#include "common/booth_record.h"
#include "common/step_seam.h"
#include "common/voter_record.h"
#include "maint/backup.h"
#include "maint/pack_booths.h"
#include "maint/pack_voters.h"
#include "maint/pair_open.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_file.h"
#include "tools/kept_name.h"

namespace {

const char* const VoterHeading = "\n\r " CP437_SQUARE " Pack Tallybox User Database file \"%s\"";

}  // namespace

int pack_database(ToolConsole& console, const BoardFiles& names) {
  console_printf(console, "\n\r " CP437_SQUARE " Pack Tallybox Voting Booth Database file \"%s\"",
                 names.booth.c_str());
  const BoardFiles files = board_files(kept_name(names.booth), kept_name(names.voter));
  HeldPair pair;
  int refused = hold_booths(console, names, files, pair);
  if (refused == maint_exit_completed) refused = settle_backups(console, names, files);
  if (refused != maint_exit_completed) return refused;

  BoothScan scan = scan_booths(pair.booths.file);
  if (!scan.dropped.empty()) {
    refused = hold_voters(console, names, files, pair, VoterHeading);
    if (refused != maint_exit_completed) return refused;
  }
  // A PACK that drops nothing and cuts no partial record writes the same
  // booths back: nothing to keep, and no older backup pushed out for it.
  PendingBackup backup;
  if (!scan.dropped.empty() ||
      dos_file_length(pair.booths.file) != scan.records * std::int64_t{BoothRecordSize}) {
    // With booths dropped, the voter file is read whole for its new marks:
    // that pass gives its sum.
    const bool voters_move = !scan.dropped.empty() && pair.voters.is_open();
    refused = start_backup(console, names, files, pair, !scan.dropped.empty(), backup, voters_move);
    if (refused != maint_exit_completed) return refused;
  }
  NewPair made(files);
  console_printf(console, "\n\r " CP437_SQUARE " Open \"%s\" for read", names.booth.c_str());
  if (dos_create_new(files.booth_temp, made.booths.file) != DosStatus::ok) {
    return replacement_failed(console, "create", names.booth_temp);
  }
  maint_step_done();
  console_write(console, "\n\r");
  if (!copy_kept_booths(pair.booths.file, made.booths.file) || !dos_flush(made.booths.file)) {
    return replacement_failed(console, "write to", names.booth_temp);
  }
  maint_step_done();
  console_printf(console, "\n\r " CP437_SQUARE " Total %d of %d Voting Booth(s) Deleted",
                 static_cast<int>(scan.dropped.size()), static_cast<int>(scan.records));

  // The marks move only when booths moved; without a voter file no caller
  // has a mark to move.
  const bool renumber = !scan.dropped.empty() && pair.voters.is_open();
  std::int64_t voter_records = 0;
  std::uint32_t voter_crc = 0;
  if (!scan.dropped.empty()) {
    console_printf(console, VoterHeading, names.voter.c_str());
    if (!renumber) {
      console_printf(console,
                     "\n\r " CP437_SQUARE " No \"%s\": no caller has voted, no mark to move",
                     names.voter.c_str());
    }
  }
  if (renumber) {
    console_printf(console, "\n\r " CP437_SQUARE " Open \"%s\" for read", names.voter.c_str());
    voter_records = voter_record_count(dos_file_length(pair.voters.file));
    console_printf(console, "\n\r " CP437_SQUARE " Total %d User Record(s) Detected",
                   static_cast<int>(voter_records));
    if (create_voter_temp(backup, files.voter_temp, made.voters.file) != DosStatus::ok) {
      return replacement_failed(console, "create", names.voter_temp);
    }
    maint_step_done();
    // The sum is only for a backup's manifest: without one, nobody reads it.
    VoterPass pass =
        write_renumbered_voters(console, pair.voters.file, made.voters.file, scan.dropped,
                                voter_records, backup.made ? &voter_crc : nullptr);
    // A voter file written over an old backup's keeps no byte of it. A new
    // one is cut at nothing: a truncation to its own length would still
    // stamp and journal its inode, and drop its pages past the end.
    if (pass == VoterPass::ok) {
      const std::int64_t written = dos_tell(made.voters.file);
      const std::int64_t length = dos_file_length(made.voters.file);
      if (written < 0 || length < 0 ||
          (length > written && !dos_truncate(made.voters.file, written)) ||
          !dos_flush(made.voters.file)) {
        pass = VoterPass::write_failed;
      }
    }
    if (pass != VoterPass::ok) {
      return pass == VoterPass::read_failed
                 ? replacement_failed(console, "read from", names.voter)
                 : replacement_failed(console, "write to", names.voter_temp);
    }
    maint_step_done();
  }
  // Both new files, the backup and their names are on the disk before
  // either counts.
  refused = seal_backup(console, names, backup, renumber ? &voter_crc : nullptr);
  if (refused != maint_exit_completed) return refused;
  refused = commit_new_booths(console, names, files, made);
  if (refused != maint_exit_completed) return refused;
  if (renumber) {
    // A failed rename leaves the .UTM: the next program to hold the booth
    // file puts it in place.
    if (dos_replace(files.voter_temp, files.voter) != DosStatus::ok) {
      return failed_after_change(console, replacement_failed(console, "rename", names.voter_temp));
    }
    // Not synced: should a crash undo this rename, the .UTM is back alone
    // beside the new booth file, and the next program puts it in place.
    maint_step_done();
    console_printf(console, "\n\r " CP437_SQUARE " Total %d User Record processed",
                   static_cast<int>(voter_records));
  }
  refused = failed_after_change(console, place_backup(console, names, backup));
  if (refused == maint_exit_completed) tell_backup_kept(console, names, backup);
  return refused;
}
