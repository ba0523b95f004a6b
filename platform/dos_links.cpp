/*
 * Wraps the POSIX link, directory and stat calls so that callers get a DosStatus or a plain yes or
 * no. Calls that add or remove names pass through status_of, which reads errno straight after the
 * call, before another can overwrite it. Two names are one file when both device and inode agree.
 */
#include "platform/dos_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

DosStatus status_of(int result) {
  if (result == 0) return DosStatus::ok;
  // dos_status_from_errno would turn EEXIST into io_error, so a name already taken is picked out
  // first.
  return errno == EEXIST ? DosStatus::access_denied : dos_status_from_errno(errno);
}

}  // namespace

DosStatus dos_hard_link(const std::string& existing, const std::string& new_path) {
  return status_of(::link(existing.c_str(), new_path.c_str()));
}

bool dos_names_open_file(const std::string& path, DosFile& file) {
  struct stat open_info, name_info;
  return file.fd >= 0 && ::fstat(file.fd, &open_info) == 0 &&
         ::stat(path.c_str(), &name_info) == 0 && open_info.st_dev == name_info.st_dev &&
         open_info.st_ino == name_info.st_ino;
}

bool dos_same_file(const std::string& a, const std::string& b) {
  struct stat a_info, b_info;
  return ::stat(a.c_str(), &a_info) == 0 && ::stat(b.c_str(), &b_info) == 0 &&
         a_info.st_dev == b_info.st_dev && a_info.st_ino == b_info.st_ino;
}

bool dos_is_directory(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

DosStatus dos_make_directory(const std::string& path) {
  return status_of(::mkdir(path.c_str(), 0770));
}

DosStatus dos_remove_directory(const std::string& path) {
  return status_of(::rmdir(path.c_str()));
}

bool dos_single_link(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

bool dos_give_new_file_mode(DosFile& file) {
  // The umask can be read only by setting it, so the second call puts it back. fchmod ignores the
  // umask, hence the masking by hand: 022 turns 0660 into 0640.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return file.fd >= 0 && ::fchmod(file.fd, 0660 & ~mask) == 0;
}
