#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos_file_seam.h"
#include "platform/dos_path.h"

namespace {

struct OpenMode {
  int flags;
  bool text, append, writable, truncate;
};

// The modes the programs use, as the C library spells them, plus the few
// close relatives ("ab", "w+b") a caller may reasonably write.
bool parse_mode(const char* mode, OpenMode& out) {
  if (mode == nullptr || mode[0] == '\0') return false;
  bool plus = false, binary = false;
  for (const char* c = mode + 1; *c != '\0'; ++c) {
    if (*c == '+') {
      plus = true;
    } else if (*c == 'b') {
      binary = true;
    } else if (*c != 't') {
      return false;
    }
  }
  switch (mode[0]) {
    case 'r':
      out = {plus ? O_RDWR : O_RDONLY, !binary, false, plus, false};
      return true;
    case 'w':
      // No O_TRUNC: the file is cut only once its lock is held, so an open
      // that is refused leaves another program's file whole.
      out = {(plus ? O_RDWR : O_WRONLY) | O_CREAT, !binary, false, true, true};
      return true;
    case 'a':
      out = {(plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND, !binary, true, true, false};
      return true;
    default:
      return false;
  }
}

enum class LockResult { taken, held, failed };

LockResult take_lock(int fd, bool exclusive) {
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however long the file grows
  while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return LockResult::held;
    return LockResult::failed;
  }
  return LockResult::taken;
}

// True when `path` still names the file open on `fd`.
bool names_open_file(int fd, const std::string& path) {
  struct stat open_info, name_info;
  if (fstat(fd, &open_info) != 0 || stat(path.c_str(), &name_info) != 0) return false;
  return open_info.st_dev == name_info.st_dev && open_info.st_ino == name_info.st_ino;
}

void close_quietly(int fd) {
  int saved = errno;
  close(fd);
  errno = saved;
}

// Another program may rename or replace the file between our open and our
// lock (the maintenance utility's PACK swaps in a new file). Each time that
// happens the open starts again on what the name now stands for; a name that
// keeps changing this often is as good as held.
constexpr int MaxReopens = 8;

DosOpenSeam open_seam = nullptr;

}  // namespace

DosStatus dos_open(const std::string& dos_name, const char* mode, DosFile& file, bool lock) {
  file = DosFile{};
  OpenMode how;
  if (!parse_mode(mode, how)) return DosStatus::io_error;
  const std::string path = dos_resolve_path(dos_name);
  if (path.empty()) return DosStatus::not_found;

  for (int attempt = 0; attempt < MaxReopens; ++attempt) {
    int fd;
    do {
      fd = open(path.c_str(), how.flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return dos_status_from_errno(errno);

    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      close_quietly(fd);
      return DosStatus::io_error;
    }
    if (lock) {
      if (open_seam != nullptr) open_seam(path);
      LockResult result = take_lock(fd, how.writable);
      if (result != LockResult::taken) {
        close_quietly(fd);
        return result == LockResult::held ? DosStatus::access_denied : DosStatus::io_error;
      }
      if (!names_open_file(fd, path)) {
        close_quietly(fd);
        continue;
      }
    }
    if (how.truncate && ftruncate(fd, 0) != 0) {
      close_quietly(fd);
      return DosStatus::io_error;
    }
    file.fd = fd;
    file.text = how.text;
    file.append = how.append;
    file.writable = how.writable;
    return DosStatus::ok;
  }
  return DosStatus::access_denied;
}

DosOpenSeam dos_set_open_seam(DosOpenSeam seam) {
  DosOpenSeam previous = open_seam;
  open_seam = seam;
  return previous;
}

DosStatus dos_close(DosFile& file) {
  if (file.fd < 0) return DosStatus::ok;
  // Linux closes the descriptor even when close() reports EINTR, so it is
  // never retried; only a real write-back failure counts.
  int result = close(file.fd);
  int error = errno;
  file = DosFile{};
  if (result != 0 && error != EINTR) return DosStatus::io_error;
  return DosStatus::ok;
}

bool dos_seek(DosFile& file, std::int64_t offset, int whence) {
  if (file.fd < 0) return false;
  if (lseek(file.fd, static_cast<off_t>(offset), whence) < 0) return false;
  file.eof = false;
  return true;
}

std::int64_t dos_tell(DosFile& file) {
  if (file.fd < 0) return -1;
  return lseek(file.fd, 0, SEEK_CUR);
}

std::int64_t dos_file_length(DosFile& file) {
  struct stat info;
  if (file.fd < 0 || fstat(file.fd, &info) != 0) return -1;
  return info.st_size;
}

bool dos_truncate(DosFile& file, std::int64_t length) {
  if (file.fd < 0 || length < 0) return false;
  int result;
  do {
    result = ftruncate(file.fd, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool dos_flush(DosFile& file) {
  if (file.fd < 0) return false;
  return fsync(file.fd) == 0;
}

DosStatus dos_rename(const std::string& old_dos_name, const std::string& new_dos_name) {
  const std::string from = dos_resolve_path(old_dos_name);
  std::string to = dos_resolve_path(new_dos_name);
  struct stat from_info, to_info;
  if (lstat(from.c_str(), &from_info) != 0) return dos_status_from_errno(errno);
  if (lstat(to.c_str(), &to_info) == 0) {
    // The new name found the old file itself: a change of letter case only.
    // Give the file the new spelling in its own directory.
    if (from_info.st_dev != to_info.st_dev || from_info.st_ino != to_info.st_ino) {
      return DosStatus::access_denied;
    }
    std::size_t to_slash = to.rfind('/');
    std::size_t given_sep = new_dos_name.find_last_of("\\/:");
    std::string given_last =
        given_sep == std::string::npos ? new_dos_name : new_dos_name.substr(given_sep + 1);
    to = (to_slash == std::string::npos ? "" : to.substr(0, to_slash + 1)) + given_last;
    if (to == from) return DosStatus::ok;
  }
  // RENAME_NOREPLACE closes the gap between the check above and the rename,
  // where another program could create the target.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return DosStatus::ok;
  }
  if (errno == EEXIST) return DosStatus::access_denied;
  if (errno != EINVAL && errno != ENOSYS) return dos_status_from_errno(errno);
  // A file system without RENAME_NOREPLACE: the check above has to do.
  if (rename(from.c_str(), to.c_str()) != 0) return dos_status_from_errno(errno);
  return DosStatus::ok;
}

DosStatus dos_remove(const std::string& dos_name) {
  const std::string path = dos_resolve_path(dos_name);
  if (path.empty()) return DosStatus::not_found;
  if (unlink(path.c_str()) != 0) return dos_status_from_errno(errno);
  return DosStatus::ok;
}

bool dos_file_exists(const std::string& dos_name) {
  const std::string path = dos_resolve_path(dos_name);
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
