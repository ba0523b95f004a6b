// DOS file services on POSIX: opens with DOS share semantics, reads, writes,
// seeks, text mode, rename and delete.
//
// Sharing. DOS refuses an open while another process holds the file; Linux
// does not. Every open made here with `lock` set takes an open-file-description
// lock over the whole file (F_OFD_SETLK; exclusive for the modes that write,
// shared for "rb" and "r") and keeps it until dos_close. An open that finds the
// lock taken tries again for a moment (up to 30 us, about one vote's hold, as
// long as its refusals have lasted less than 20 ms) and then fails with
// DosStatus::access_denied: the lower tier of every program's wait, whose
// upper tier (sleeps, the door's service step, the limit) is
// common/open_wait.h. OFD locks belong to the open, not to the process, so two
// opens inside one process exclude each other too, as two nodes would.
//
// Modes, as the C library spells them:
//   "rb"  read an existing file           "r"  the same, DOS text mode
//   "r+b" read and write an existing file
//   "wb"  create or truncate, write        "w"  the same, DOS text mode
//   "a+b" read anywhere, every write goes to the end; created when missing
// Text mode turns CR LF on disk into "\n" when reading (a Ctrl-Z ends the
// text) and "\n" into CR LF when writing.
//
// A file that is renamed or replaced between the open and the lock would be
// the old file; the open notices and opens the name again, so the lock always
// covers the file that the name now stands for. The programs replace a file
// by renaming another over it; the old one may keep another name (a backup's
// hard link), so the name is looked up again and must lead to the very file
// that was locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos_status.h"

struct DosFile {
  int fd = -1;
  bool text = false;    // DOS text mode translation
  bool append = false;  // every write goes to the end
  bool writable = false;
  bool eof = false;                     // a read came back short
  bool error = false;                   // a read or write failed (as against end of file)
  std::uint64_t device = 0, inode = 0;  // the file opened, as the open found it
};

/// Opens `dos_name` (resolved by dos_resolve_path) in `mode`. With `lock`, the
/// share lock described above is taken; an open held elsewhere gives
/// access_denied, as does a name that keeps being replaced while the open
/// tries to lock it. "wb" and "w" cut the file only once the lock is held, so
/// a refused open leaves the other program's file whole. On success `file` is
/// open and must be closed with dos_close.
DosStatus dos_open(const std::string& dos_name, const char* mode, DosFile& file, bool lock = true);

/// Takes the share lock on `file`, opened by dos_open without it from
/// `dos_name` (so that the open's own system calls fall outside another
/// file's hold), and checks under it that the name still names the file.
/// ok: locked, as a locked dos_open would have left it. access_denied: held
/// (after the same short retries), and `file` is still open, unlocked.
/// not_found: the name no longer names the file (replaced, removed, or found
/// under another letter case): `file` is closed, and the caller opens the
/// name again. io_error: the lock failed, `file` closed.
DosStatus dos_lock_opened(DosFile& file, const std::string& dos_name);

/// Closes the file and releases its lock. Closing a closed file is harmless.
/// Returns ok, or io_error when the system reported a failed write-back.
DosStatus dos_close(DosFile& file);

/// Reads up to `size` bytes (translated in text mode). Returns the count read;
/// fewer than `size` means end of file or an error.
std::size_t dos_read(DosFile& file, void* buffer, std::size_t size);

/// Writes `size` bytes (translated in text mode). Returns the count written
/// (of the caller's bytes); fewer than `size` means the write failed.
std::size_t dos_write(DosFile& file, const void* buffer, std::size_t size);

/// Reads one text line without its line end ("\n", or CR LF in text mode).
/// Returns false at end of file when nothing was read.
bool dos_read_line(DosFile& file, std::string& line);

/// Moves to `offset` from the start (SEEK_SET), the current position
/// (SEEK_CUR) or the end (SEEK_END). Returns false on failure.
bool dos_seek(DosFile& file, std::int64_t offset, int whence);

/// The current position, or -1.
std::int64_t dos_tell(DosFile& file);

/// The file's length in bytes, or -1.
std::int64_t dos_file_length(DosFile& file);

/// Cuts or extends the open file to `length` bytes.
bool dos_truncate(DosFile& file, std::int64_t length);

/// Flushes written data to the disk (fsync).
bool dos_flush(DosFile& file);

/// Asks the system to start writing the file's written data to the disk now,
/// without waiting for it, so that a later dos_flush has less left to wait
/// for. A hint: nothing is reported.
void dos_start_write_back(DosFile& file);

/// Reads up to `size` bytes at `offset` without moving the file position
/// (binary modes only; one system call in the common case). Returns the
/// count read; fewer than `size` means end of file or an error.
std::size_t dos_read_at(DosFile& file, std::int64_t offset, void* buffer, std::size_t size);

/// Writes `size` bytes at `offset` without moving the file position (binary
/// modes that are not appending). Returns the count written.
std::size_t dos_write_at(DosFile& file, std::int64_t offset, const void* buffer, std::size_t size);

/// Makes the directory entry changes of the directory that holds `dos_name`
/// (a rename, a create, a delete) durable: fsync of that directory.
DosStatus dos_sync_directory(const std::string& dos_name);

/// Renames a file (no share lock is taken). The target must not exist, as in
/// DOS; an existing target gives access_denied.
DosStatus dos_rename(const std::string& old_dos_name, const std::string& new_dos_name);

/// Deletes a file. A missing file gives not_found.
DosStatus dos_remove(const std::string& dos_name);

/// Creates `dos_name` as a new file, open for reading and writing with the
/// exclusive share lock. Never opens what is already there: an existing name
/// of any kind, a symbolic link included, gives access_denied. New files,
/// here and by dos_open, get mode 0660 less the umask.
DosStatus dos_create_new(const std::string& dos_name, DosFile& file);

/// dos_create_new and dos_remove for a path spelled exactly as on the disk:
/// no look at the directory for another letter case (a vote makes and
/// removes one such file while it holds the booth file).
DosStatus dos_create_new_path(const std::string& path, DosFile& file);
DosStatus dos_remove_path(const std::string& path);

/// Opens a log for appending (no share lock), creating it with mode 0660
/// less the umask. Never writes through a link: a symbolic link at the name
/// gives io_error with errno ELOOP, a file that has another name as well
/// EMLINK, anything but an ordinary file or a device EINVAL (or the
/// system's own reason).
DosStatus dos_open_log(const std::string& dos_name, DosFile& file);

/// Renames `old_dos_name` to `new_dos_name`, replacing the file of that name
/// in one step: the name stands for the old file or the new one at every
/// moment. A symbolic link at the new name is itself replaced, so callers
/// that mean the link's file pass dos_link_target's answer.
DosStatus dos_replace(const std::string& old_dos_name, const std::string& new_dos_name);

enum class DosNameKind {
  missing,
  file,   // an ordinary file, not a link
  other,  // a symbolic link, directory, device, or a name that cannot be examined
};

/// What the name itself is, without following a link at it.
DosNameKind dos_name_kind(const std::string& dos_name);

/// The same for a path spelled exactly as on the disk: one lstat, no search
/// of a directory for another letter case.
DosNameKind dos_path_kind(const std::string& path);

/// When `dos_name` is a symbolic link to an existing file: that file's full
/// path. Otherwise `dos_name` unchanged.
std::string dos_link_target(const std::string& dos_name);

/// True when the name stands for an existing ordinary file.
bool dos_file_exists(const std::string& dos_name);
