#include "maint/backup.h"

#include <bitset>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/step_seam.h"
#include "maint/backup_file.h"
#include "maint/backup_setting.h"
#include "platform/cp437_glyphs.h"
#include "platform/dir_names.h"
#include "platform/dos_file.h"
#include "platform/dos_links.h"

namespace {

int refused(ToolConsole& console, const char* what, const std::string& name, int error) {
  console_printf(console, "\n\r " CP437_SQUARE " Unable to %s \"%s\", Program Terminated", what,
                 name.c_str());
  if (error != 0) console_printf(console, "\n\r " CP437_SQUARE " Reason: %s", std::strerror(error));
  console_write(console, "\n\r " CP437_SQUARE
                         " Nothing was changed; make room for the backup, or set TALLY_BACKUPS=0"
                         " to go on without one");
  return maint_exit_file_operation_failed;
}

// The name as the sysop gave the booth file, for messages.
std::string shown_name(const BoardFiles& names, int number) {
  return backup_name(names.booth, number);
}

// Every number from 1 to `keep` that is taken, up to the first free one: the
// backups that move up one. Without a free one the last goes. The names are
// spelled from the booth file's own spelling on the disk, so one look each
// finds them (no search of the directory for another case).
int first_free_number(const std::string& booth, int keep) {
  for (int n = 1; n < keep; ++n) {
    if (dos_path_kind(backup_name(booth, n)) == DosNameKind::missing) return n;
  }
  return keep;
}

bool exists(const std::string& path) {
  return dos_path_kind(path) != DosNameKind::missing;
}

using TakenNumbers = std::bitset<MaxBackups + 1>;

// The numbers from 1 to MaxBackups whose names are taken, by anything (as a
// look-up of the name finds it), from one listing of the directory instead
// of a look-up of each of the 99 names. A directory that cannot be listed
// has each name looked up.
TakenNumbers taken_numbers(const std::string& booth) {
  TakenNumbers taken;
  const std::string first = backup_name(booth, 1);
  const std::size_t slash = first.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : first.substr(0, slash));
  const std::size_t stem = slash == std::string::npos ? 0 : slash + 1;
  // "BASE.B", spelled as every number's name is.
  const std::string prefix = first.substr(stem, first.size() - stem - 2);
  std::vector<std::string> names;
  if (!dir_names(dir, names)) {
    for (int n = 1; n <= MaxBackups; ++n) {
      taken[static_cast<std::size_t>(n)] = exists(backup_name(booth, n));
    }
    return taken;
  }
  for (const std::string& name : names) {
    if (name.size() != prefix.size() + 2 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const char tens = name[prefix.size()], ones = name[prefix.size() + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') continue;
    const int n = (tens - '0') * 10 + (ones - '0');
    if (n >= 1) taken[static_cast<std::size_t>(n)] = true;
  }
  return taken;
}

// An ordinary file or a directory, as the backups are: a link or anything
// else under a backup's name is not ours and is never removed or renamed
// over.
bool ours(const std::string& path) {
  return dos_path_kind(path) == DosNameKind::file || dos_is_directory(path);
}

// Removes a backup of either form, or what a stop left of one. Only the
// names a backup holds are removed: anything else put into the directory
// keeps it, and the failure is reported.
bool take_apart(const std::string& name) {
  if (!dos_is_directory(name)) {
    const bool removed = dos_remove(name) != DosStatus::io_error;
    maint_step_done();
    return removed;
  }
  // The manifest first: from then on the name reads as no backup.
  for (const std::string& inner : {backup_manifest_name(name), backup_side_name(name),
                                   backup_voters_name(name), backup_booths_name(name)}) {
    if (dos_remove(inner) == DosStatus::io_error) return false;
    maint_step_done();
  }
  const bool removed = dos_remove_directory(name) == DosStatus::ok;
  maint_step_done();
  return removed;
}

// The oldest backup, when every number is taken, set aside as BASE.BDL
// before the commit: its booth file and manifest go, and its voter file is
// kept for the run to write its new voter file over (`reusable`) when that
// file has no other name.
bool set_aside_oldest(const std::string& booth, int keep, std::string& reusable) {
  const std::string doomed = backup_name(booth, -1);
  if (exists(doomed) || dos_replace(backup_name(booth, keep), doomed) != DosStatus::ok)
    return false;
  maint_step_done();
  if (!dos_is_directory(doomed) || !dos_single_link(backup_voters_name(doomed))) {
    return take_apart(doomed);
  }
  for (const std::string& inner :
       {backup_manifest_name(doomed), backup_side_name(doomed), backup_booths_name(doomed)}) {
    if (dos_remove(inner) == DosStatus::io_error) return false;
    maint_step_done();
  }
  reusable = backup_voters_name(doomed);
  return true;
}

// A backup that goes: renamed out of the numbers first, then taken apart.
bool drop_backup(const std::string& booth, const std::string& name) {
  const std::string doomed = backup_name(booth, -1);
  if (exists(doomed) || dos_replace(name, doomed) != DosStatus::ok) return false;
  maint_step_done();
  return take_apart(doomed);
}

// True while a file of the backup directory `name` is one of the pair's own
// files: before the commit, or a voter file not yet replaced.
bool shares_pair(const std::string& name, const BoardFiles& files) {
  return dos_same_file(backup_booths_name(name), files.booth) ||
         dos_same_file(backup_voters_name(name), files.voter);
}

// Where placing a backup stopped: what could not be done to which number.
struct PlaceFailure {
  const char* what = "";
  int number = 0;
  int error = 0;
};

// The older backups move up one and `made` becomes backup 1; the ones past
// `keep` go. `flush`: the directory is flushed after, for a run that goes on
// to make a backup of its own under the name `made` had.
bool place_as_newest(const std::string& booth, const std::string& made, int keep, bool flush,
                     PlaceFailure& failure) {
  auto failed = [&](const char* what, int number) {
    failure = PlaceFailure{what, number, errno};
    return false;
  };
  // Taken while the booth file is held: only a run holding it renames a
  // backup, so the listing stays true but for this run's own renames.
  const TakenNumbers taken = taken_numbers(booth);
  int free_number = 1;
  while (free_number < keep && taken[static_cast<std::size_t>(free_number)]) ++free_number;
  errno = 0;
  if (taken[static_cast<std::size_t>(free_number)] &&
      !drop_backup(booth, backup_name(booth, free_number))) {
    return failed("remove", free_number);
  }
  for (int n = free_number; n > 1; --n) {
    errno = 0;
    if (dos_replace(backup_name(booth, n - 1), backup_name(booth, n)) != DosStatus::ok) {
      return failed("rename", n - 1);
    }
    maint_step_done();
  }
  errno = 0;
  if (dos_replace(made, backup_name(booth, 1)) != DosStatus::ok) return failed("rename", 0);
  maint_step_done();
  // A setting lowered since the last run: the backups past it go.
  for (int n = keep + 1; n <= MaxBackups; ++n) {
    if (taken[static_cast<std::size_t>(n)]) drop_backup(booth, backup_name(booth, n));
  }
  // At the end of a run nothing waits for these renames to be on the disk:
  // a crash that undoes any of them leaves what a kill before them leaves,
  // which the next run settles (docs/file-protocol.md, step 8a).
  if (!flush) return true;
  errno = 0;
  if (dos_sync_directory(made) != DosStatus::ok) return failed("write to", 1);
  maint_step_done();
  return true;
}

}  // namespace

int settle_backups(ToolConsole& console, const BoardFiles& names, const BoardFiles& files) {
  const int keep = backup_setting(names.booth).keep;
  const std::string doomed = backup_name(files.booth, -1);
  if (ours(doomed) && !take_apart(doomed)) {
    return refused(console, "remove", shown_name(names, -1), errno);
  }
  const std::string temp = backup_name(files.booth, 0);
  if (!ours(temp)) return maint_exit_completed;
  bool whole = false;
  if (dos_is_directory(temp)) {
    OpenBackup left;
    whole = open_backup(temp, left) == BackupCheck::whole;
  }
  if (whole && !shares_pair(temp, files) && keep > 0) {
    PlaceFailure failure;
    if (!place_as_newest(files.booth, temp, keep, true, failure)) {
      return refused(console, failure.what, shown_name(names, failure.number), failure.error);
    }
    console_printf(console,
                   "\n\r " CP437_SQUARE " Kept \"%s\" left by an interrupted run as \"%s\"",
                   shown_name(names, 0).c_str(), shown_name(names, 1).c_str());
    return maint_exit_completed;
  }
  // Only a run holding the booth file makes backups, so a BASE.BTM now is
  // what a stopped one left.
  if (!take_apart(temp)) return refused(console, "remove", shown_name(names, 0), errno);
  return maint_exit_completed;
}

namespace {

// Whether backup 1 may hold exactly this pair (a run repeated after it
// stopped), by the lengths and the booth file's sum in its manifest alone:
// nearly every other pair is ruled out without reading a file of it.
bool newest_may_hold(const BoardFiles& files, const BackupHeader& live) {
  BackupHeader said;
  bool has_sums = false;
  if (!peek_backup(backup_name(files.booth, 1), said, has_sums)) return false;
  return said.has_voters == live.has_voters && said.booth_length == live.booth_length &&
         said.voter_length == live.voter_length &&
         (!has_sums || said.booth_crc == live.booth_crc) && said.has_side == live.has_side &&
         said.side_length == live.side_length && said.side_crc == live.side_crc;
}

// True when backup 1 holds exactly this pair, every byte compared.
bool newest_holds(const BoardFiles& files, const BackupHeader& live, HeldPair& pair) {
  const std::string newest = backup_name(files.booth, 1);
  BackupHeader said;
  bool has_sums = false;
  if (!peek_backup(newest, said, has_sums)) return false;
  // The side file is judged by its sum: a backup that has one has sums.
  if (has_sums && said.voter_crc != live.voter_crc) return false;
  OpenBackup backup;
  return open_backup(newest, backup) == BackupCheck::whole &&
         backup_holds(backup, pair.booths.file,
                      pair.voters.is_open() ? &pair.voters.file : nullptr);
}

// One file of the pair into the backup: a second name for the held file, or
// a copy of it. The link is made by name, so it is checked to be the very
// file held. A copy gives the sum of what it copied.
bool keep_member(const std::string& live, DosFile& held, const std::string& kept, bool may_link,
                 std::uint32_t& copied_crc, bool& copied) {
  copied = false;
  if (may_link && dos_hard_link(live, kept) == DosStatus::ok) {
    if (dos_names_open_file(kept, held)) {
      maint_step_done();
      return true;
    }
    dos_remove(kept);
  }
  OpenFile copy;
  if (dos_create_new(kept, copy.file) != DosStatus::ok) return false;
  std::int64_t length = 0;
  copied = sum_file(held, copied_crc, length, &copy.file) && dos_flush(copy.file);
  maint_step_done();
  return copied;
}

}  // namespace

PendingBackup::~PendingBackup() {
  if (!made || placed || files == nullptr) return;
  const std::string doomed = backup_name(files->booth, -1);
  if (ours(doomed)) take_apart(doomed);
  const std::string temp = backup_name(files->booth, 0);
  if (dos_same_file(backup_booths_name(temp), files->booth)) take_apart(temp);
}

DosStatus create_voter_temp(PendingBackup& pending, const std::string& voter_temp, DosFile& file) {
  if (!pending.reusable.empty() && dos_rename(pending.reusable, voter_temp) == DosStatus::ok) {
    pending.reusable.clear();
    maint_step_done();
    if (dos_open(voter_temp, "r+b", file) == DosStatus::ok && dos_give_new_file_mode(file)) {
      take_apart(backup_name(pending.files->booth, -1));
      return DosStatus::ok;
    }
    dos_close(file);
    dos_remove(voter_temp);
  }
  return dos_create_new(voter_temp, file);
}

int start_backup(ToolConsole& console, const BoardFiles& names, const BoardFiles& files,
                 HeldPair& pair, bool voters_replaced, PendingBackup& pending,
                 bool voter_sum_follows) {
  const BackupSetting setting = backup_setting(names.booth);
  if (!setting.ignored.empty()) {
    console_printf(console,
                   "\n\r " CP437_SQUARE " Ignored %s: not a number from 0 to %d, keep %d backups",
                   setting.ignored.c_str(), MaxBackups, setting.keep);
  }
  if (setting.keep == 0) return maint_exit_completed;
  if (!pair.voters.is_open()) {
    const int code = hold_voters(console, names, files, pair);
    if (code != maint_exit_completed) return code;
  }
  BackupHeader& live = pending.header;
  live.has_voters = pair.voters.is_open();
  const std::int64_t booth_length = dos_file_length(pair.booths.file);
  const std::int64_t voter_length = live.has_voters ? dos_file_length(pair.voters.file) : 0;
  if (booth_length > UINT32_MAX || voter_length > UINT32_MAX) {
    return refused(console, "back up a file of 4 GB or more to", shown_name(names, 0), 0);
  }
  live.booth_length = static_cast<std::uint32_t>(booth_length);
  live.voter_length = static_cast<std::uint32_t>(voter_length);
  std::int64_t length = 0;
  errno = 0;
  if (booth_length < 0 || voter_length < 0 || !sum_file(pair.booths.file, live.booth_crc, length)) {
    return refused(console, "read for the backup", names.booth, errno);
  }
  // The network's side file goes with the pair. Only tallynet writes it,
  // under the booth file's lock, which this run holds: it stays as read.
  const std::string side_path = side_file_beside(files.booth);
  OpenFile side;
  if (!side_path.empty()) {
    errno = 0;
    std::int64_t side_length = 0;
    if (dos_open(side_path, "rb", side.file, false) != DosStatus::ok ||
        !sum_file(side.file, live.side_crc, side_length) || side_length > UINT32_MAX) {
      return refused(console, "read for the backup", side_path, errno);
    }
    live.has_side = true;
    live.side_length = static_cast<std::uint32_t>(side_length);
  }
  // The voter file's sum, when its replacement's own pass does not give it:
  // first only where the lengths and the booth file's sum leave backup 1 a
  // copy of this pair.
  pending.voter_sum_known = !live.has_voters;
  auto sum_voters = [&] {
    pending.voter_sum_known = sum_file(pair.voters.file, live.voter_crc, length);
    return pending.voter_sum_known;
  };
  if (newest_may_hold(files, live)) {
    if (!pending.voter_sum_known && !sum_voters()) {
      return refused(console, "read for the backup", names.voter, errno);
    }
    if (newest_holds(files, live, pair)) return maint_exit_completed;
  }
  if (!pending.voter_sum_known && !voter_sum_follows && !sum_voters()) {
    return refused(console, "read for the backup", names.voter, errno);
  }

  // A backup that is made says nothing: PACK's and RESET's lines stay as
  // sysops and their scripts know them. Only a failure speaks.
  const std::string temp = backup_name(files.booth, 0);
  errno = 0;
  if (dos_make_directory(temp) != DosStatus::ok) {
    return refused(console, "create", shown_name(names, 0), errno);
  }
  pending.files = &files;
  pending.keep = setting.keep;
  pending.made = true;
  maint_step_done();
  // Only a run that writes its voter file over the oldest backup's lets it
  // go before the commit; the others (a RESTORE may be reading it) after.
  const std::string oldest = backup_name(files.booth, setting.keep);
  errno = 0;
  if (voter_sum_follows && first_free_number(files.booth, setting.keep) == setting.keep &&
      exists(oldest) && !set_aside_oldest(files.booth, setting.keep, pending.reusable)) {
    return refused(console, "remove", shown_name(names, setting.keep), errno);
  }
  std::uint32_t copied_crc = 0;
  bool copied = false;
  errno = 0;
  if (!keep_member(files.booth, pair.booths.file, backup_booths_name(temp), true, copied_crc,
                   copied)) {
    return refused(console, "write to", shown_name(names, 0), errno);
  }
  if (live.has_voters) {
    if (!keep_member(files.voter, pair.voters.file, backup_voters_name(temp), voters_replaced,
                     copied_crc, copied)) {
      return refused(console, "write to", shown_name(names, 0), errno);
    }
    if (copied && pending.voter_sum_known && copied_crc != live.voter_crc) {
      return refused(console, "write to", shown_name(names, 0), EIO);
    }
    if (copied) {
      live.voter_crc = copied_crc;
      pending.voter_sum_known = true;
    }
  }
  if (live.has_side) {
    errno = 0;
    if (!keep_member(side_path, side.file, backup_side_name(temp), true, copied_crc, copied) ||
        (copied && copied_crc != live.side_crc)) {
      return refused(console, "write to", shown_name(names, 0), errno);
    }
  }
  return maint_exit_completed;
}

int seal_backup(ToolConsole& console, const BoardFiles& names, PendingBackup& pending,
                const std::uint32_t* voter_crc) {
  if (!pending.made) return maint_exit_completed;
  if (!pending.voter_sum_known) {
    if (voter_crc == nullptr) return refused(console, "write to", shown_name(names, 0), EINVAL);
    pending.header.voter_crc = *voter_crc;
  } else if (voter_crc != nullptr && *voter_crc != pending.header.voter_crc) {
    // The voter file read twice, two different sums: no backup to trust.
    return refused(console, "write to", shown_name(names, 0), EIO);
  }
  const std::string temp = backup_name(pending.files->booth, 0);
  OpenFile manifest;
  const std::string bytes = backup_manifest(pending.header);
  errno = 0;
  if (dos_create_new(backup_manifest_name(temp), manifest.file) != DosStatus::ok ||
      dos_write(manifest.file, bytes.data(), bytes.size()) != bytes.size() ||
      !dos_flush(manifest.file)) {
    return refused(console, "write to", shown_name(names, 0), errno);
  }
  maint_step_done();
  // The directory's names are on the disk before the commit; the commit's
  // own flush of the data directory carries BASE.BTM's.
  if (dos_sync_directory(backup_manifest_name(temp)) != DosStatus::ok) {
    return refused(console, "write to", shown_name(names, 0), errno);
  }
  maint_step_done();
  return maint_exit_completed;
}

void tell_backup_kept(ToolConsole& console, const BoardFiles& names, const PendingBackup& pending) {
  if (pending.placed) {
    console_printf(console,
                   "\n\r " CP437_SQUARE
                   " Kept the pair it replaced as \"%s\" (RESTORE 1 puts it back)",
                   shown_name(names, 1).c_str());
  } else if (!pending.made && backup_setting(names.booth).keep == 0) {
    console_write(console, "\n\r " CP437_SQUARE " No backup kept: KeepBackups is 0");
  }
}

int place_backup(ToolConsole& console, const BoardFiles& names, PendingBackup& pending) {
  if (!pending.made || pending.placed) return maint_exit_completed;
  const std::string temp = backup_name(pending.files->booth, 0);
  // Never a backup that a program could still write to.
  if (shares_pair(temp, *pending.files)) {
    console_printf(console,
                   "\n\r " CP437_SQUARE " \"%s\" still shares a file with the pair: not kept",
                   shown_name(names, 0).c_str());
    return maint_exit_file_operation_failed;
  }
  const std::string doomed = backup_name(pending.files->booth, -1);
  PlaceFailure failure;
  errno = 0;
  if (ours(doomed) && !take_apart(doomed)) {
    failure = PlaceFailure{"remove", -1, errno};
  }
  if (failure.number != 0 ||
      !place_as_newest(pending.files->booth, temp, pending.keep, false, failure)) {
    // The pair is replaced already: only the backup waits.
    const std::string name = shown_name(names, failure.number);
    console_printf(console, "\n\r " CP437_SQUARE " Unable to %s \"%s\"", failure.what,
                   name.c_str());
    if (failure.error != 0) {
      console_printf(console, "\n\r " CP437_SQUARE " Reason: %s", std::strerror(failure.error));
    }
    console_printf(console,
                   "\n\r " CP437_SQUARE
                   " The backup of the replaced pair waits as \"%s\"; the next"
                   " PACK, RESET or RESTORE puts it in place",
                   shown_name(names, 0).c_str());
    return maint_exit_file_operation_failed;
  }
  pending.placed = true;
  return maint_exit_completed;
}
