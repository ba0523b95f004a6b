#include "maint/backup.h"

#include <cerrno>
#include <cstring>

#include "platform/dos_file.h"
#include "maint/backup_file.h"
#include "maint/backup_setting.h"
#include "common/step_seam.h"

namespace {

int refused(Console& console, const char* what, const std::string& name, int error) {
  console_printf(console, "\n\r \376 Unable to %s \"%s\", Program Terminated", what, name.c_str());
  if (error != 0) console_printf(console, "\n\r \376 Reason: %s", std::strerror(error));
  console_write(console,
                "\n\r \376 Nothing was changed; make room for the backup, or set TALLY_BACKUPS=0"
                " to go on without one");
  return maint_exit_file_operation_failed;
}

// Every number from 1 to `keep` that is taken, up to the first free one: the
// backups that move up one. Without a free one the last is replaced. The
// names are spelled from the booth file's own spelling on the disk, so one
// look each finds them (no search of the directory for another case).
int first_free_number(const std::string& booth, int keep) {
  for (int n = 1; n < keep; ++n) {
    if (dos_path_kind(backup_name(booth, n)) == DosNameKind::missing) return n;
  }
  return keep;
}

bool newest_holds_pair(const BoardFiles& files, HeldPair& pair) {
  OpenFile newest;
  if (dos_open(backup_name(files.booth, 1), "rb", newest.file) != DosStatus::ok) return false;
  BackupHeader header;
  return check_backup(newest.file, header) == BackupCheck::whole &&
         backup_holds(newest.file, header, pair.booths.file,
                      pair.voters.is_open() ? &pair.voters.file : nullptr);
}

}  // namespace

int keep_backup(Console& console, const MaintNames& names, const BoardFiles& files,
                HeldPair& pair) {
  const BackupSetting setting = backup_setting(names.booth_file);
  if (!setting.ignored.empty()) {
    console_printf(console, "\n\r \376 Ignored %s: not a number from 0 to %d, keep %d backups",
                   setting.ignored.c_str(), MaxBackups, setting.keep);
  }
  if (setting.keep == 0) return maint_exit_completed;
  if (!pair.voters.is_open()) {
    const int code = hold_voters(console, names, files, pair);
    if (code != maint_exit_completed) return code;
  }
  // A run repeated after it stopped (or a PACK after a RESTORE) would
  // otherwise push an older backup out for a second copy of the newest.
  if (newest_holds_pair(files, pair)) return maint_exit_completed;
  const std::string temp = backup_name(files.booth, 0);
  // A backup that is made says nothing: PACK's and RESET's lines stay as
  // sysops and their scripts know them. Only a failure speaks.
  const std::string shown = backup_name(names.booth_file, 1);
  const std::string shown_temp = backup_name(names.booth_file, 0);
  // Only a run holding the booth file makes backups, so a BASE.BTM now is
  // what a stopped one left: never renamed into place, never counted.
  if (dos_path_kind(temp) == DosNameKind::file) {
    errno = 0;
    if (dos_remove(temp) != DosStatus::ok) {
      return refused(console, "remove", shown_temp, errno);
    }
    pack_step_done();
  }
  OpenFile made;
  errno = 0;
  if (dos_create_new(temp, made.file) != DosStatus::ok) {
    return refused(console, "create", shown_temp, errno);
  }
  pack_step_done();
  errno = 0;
  const BackupWrite written = write_backup(
      pair.booths.file, pair.voters.is_open() ? &pair.voters.file : nullptr, made.file);
  if (written != BackupWrite::ok) {
    const int error = errno;
    dos_close(made.file);
    dos_remove(temp);
    switch (written) {
      case BackupWrite::read_failed:
        return refused(console, "read for the backup", names.booth_file, error);
      case BackupWrite::too_large:
        return refused(console, "back up a file of 4 GB or more to", shown_temp, 0);
      default:
        return refused(console, "write to", shown_temp, error);
    }
  }
  dos_close(made.file);
  pack_step_done();

  for (int n = first_free_number(files.booth, setting.keep); n > 1; --n) {
    errno = 0;
    if (dos_replace(backup_name(files.booth, n - 1), backup_name(files.booth, n)) !=
        DosStatus::ok) {
      return refused(console, "rename", backup_name(names.booth_file, n - 1), errno);
    }
    pack_step_done();
  }
  errno = 0;
  if (dos_replace(temp, backup_name(files.booth, 1)) != DosStatus::ok) {
    return refused(console, "rename", shown_temp, errno);
  }
  pack_step_done();
  // A setting lowered since the last run: the backups past it go.
  for (int n = setting.keep + 1; n <= MaxBackups; ++n) {
    const std::string older = backup_name(files.booth, n);
    if (dos_path_kind(older) == DosNameKind::file && dos_remove(older) == DosStatus::ok) {
      pack_step_done();
    }
  }
  if (dos_sync_directory(temp) != DosStatus::ok) {
    return refused(console, "write to", shown, errno);
  }
  pack_step_done();
  return maint_exit_completed;
}
