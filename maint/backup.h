// The backup PACK, RESET and RESTORE keep of the pair they replace, so that
// `tallymaint RESTORE` can put it back (restore.h). It costs no copy: the
// replaced files themselves become the backup (backup_file.h).
//
// Before the commit, while the pair is held, the backup is made as the
// directory BASE.BTM: hard links to the booth file and the voter file, and,
// right before the commit, a manifest of their lengths and checksums, all
// flushed. Nobody can write to
// the pair meanwhile, and after the commit nobody can: the names stand for
// the new files, and every program checks under its lock that the name
// still stands for the file it opened (platform/dos_file.h). Once the pair
// is replaced, the older backups move up one number (B02 to B03, B01 to B02)
// and BASE.BTM becomes BASE.B01. A voter file that the run does not replace
// (a PACK that only cuts a partial booth record) is copied instead, and so
// is any file the disk cannot link.
//
// A stop anywhere leaves every backup name holding a whole backup or
// nothing. A BASE.BTM found by the next run is judged by its files: still
// the pair's own (the run stopped before its commit) or not whole, it is
// taken apart; whole and no longer the pair's (stopped after the commit), it
// becomes BASE.B01 as the run would have made it. A backup that goes is
// first renamed to BASE.BDL, so that a stop while it is taken apart leaves
// no half backup under a number. A number missing after a stop is filled by
// the next backup rather than letting an older one fall off the end. When
// every number is taken, a PACK that moves marks lets the oldest go before
// the commit and writes its new voter file over that backup's: a PACK with
// backups then frees and allocates no disk space for the voter file.
#pragma once

#include <cstdint>
#include <string>

#include "common/board_files.h"
#include "maint/backup_file.h"
#include "maint/maint_command.h"
#include "maint/pair_open.h"
#include "tools/tool_console.h"

/// A backup made and waiting for the commit.
struct PendingBackup {
  const BoardFiles* files = nullptr;
  int keep = 0;
  BackupHeader header;           // the manifest to be
  bool voter_sum_known = false;  // else seal_backup is given it
  std::string reusable;          // the voter file of the backup pushed out
  bool made = false;             // BASE.BTM holds it
  bool placed = false;           // it is BASE.B01
  PendingBackup() = default;
  PendingBackup(const PendingBackup&) = delete;
  PendingBackup& operator=(const PendingBackup&) = delete;
  /// A backup never placed is taken apart while it still shares the booth
  /// file (the run stopped before its commit); after the commit it is left
  /// for the next run to place.
  ~PendingBackup();
};

/// Finishes what a stopped run left of the backups: one being taken apart
/// goes; one being made is placed when its run got past the commit (and
/// backups are kept), and taken apart otherwise. Only while holding the
/// booth file with the pair's leftovers settled, before a backup is opened
/// or made. Returns maint_exit_completed, or the exit code after the message.
int settle_backups(ToolConsole& console, const BoardFiles& names, const BoardFiles& files);

/// Starts the backup of the held pair (taking the voter file's lock when it
/// is not held yet), unless none is to be kept or BASE.B01 already holds
/// exactly this pair. `voters_replaced`: the run renames a new voter file
/// over this one, so its own data can be the backup. `voter_sum_follows`:
/// the run reads the whole voter file anyway and gives its sum to
/// seal_backup, so it is not read twice, and writes its new voter file with
/// create_voter_temp (PACK): when every number is taken, the oldest backup
/// goes now, for its voter file to be written over. Only after settle_backups, and
/// before anything is changed. Returns maint_exit_completed, or the exit code
/// after the message: then nothing was changed and the caller stops.
int start_backup(ToolConsole& console, const BoardFiles& names, const BoardFiles& files,
                 HeldPair& pair, bool voters_replaced, PendingBackup& pending,
                 bool voter_sum_follows = false);

/// Creates the run's new voter file `voter_temp` as dos_create_new does,
/// taking over where it can the voter file of the oldest backup, which this
/// run's backup pushes out: its disk space is written over instead of being
/// freed and found anew. The file is written from its start; the caller cuts
/// it to its new length.
DosStatus create_voter_temp(PendingBackup& pending, const std::string& voter_temp, DosFile& file);

/// Writes the started backup's manifest and flushes it with the backup's
/// names, right before the commit (so that the disk flushes it with the new
/// files). `voter_crc`: the CRC-32C of the whole voter file as it was, when
/// start_backup was told it follows. Returns maint_exit_completed, or the
/// exit code after the message (nothing was changed).
int seal_backup(ToolConsole& console, const BoardFiles& names, PendingBackup& pending,
                const std::uint32_t* voter_crc = nullptr);

/// Names the backup the run kept, once placed, so that the sysop knows what
/// RESTORE 1 puts back; or says that none is kept by the setting.
void tell_backup_kept(ToolConsole& console, const BoardFiles& names, const PendingBackup& pending);

/// Once the pair is replaced (booth file and voter file): the older backups
/// move up and the pending one becomes BASE.B01. Returns
/// maint_exit_completed (also when there was none to place), or the exit
/// code after the message.
int place_backup(ToolConsole& console, const BoardFiles& names, PendingBackup& pending);
