#include "platform/dos_file.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/dos_file_seam.h"
#include "platform/dos_path.h"
#include "platform/file_facts.h"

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

std::int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Another program holds a shared file for some microseconds at a time (a
// vote, a list), so a refused lock is tried again at once for a short while,
// giving the processor to the holder in between, before the open reports the
// file held and its caller falls back on sleeping. Bounded, so that a file
// held for long still gives a prompt refusal; and only while the refusals
// have lasted a short time, so that the retries of a file held for long (by
// PACK, by the sysop's editor) cost no more processor time than a sleep.
// About one vote's hold: a longer spin kept 32 waiting doors yielding to
// each other on a busy machine instead of sleeping (the upper tier,
// common/open_wait.h), and gave 13-16 % fewer votes a second at 32 and 64
// doors than 30 us did in interleaved runs; no spin at all, 10 % fewer.
constexpr std::int64_t LockSpinNs = 30000;
constexpr std::int64_t SpinningStreakNs = 20000000;
// The refusals since the last lock taken: since when, and the latest. A
// refusal long after the latest starts a new streak.
thread_local std::int64_t refused_since = 0, last_refused = 0;

LockResult take_lock(int fd, bool exclusive) {
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however long the file grows
  std::int64_t give_up = 0;
  while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EACCES) return LockResult::failed;
    const std::int64_t now = monotonic_ns();
    if (give_up == 0) {
      if (refused_since == 0 || now - last_refused >= SpinningStreakNs) refused_since = now;
      last_refused = now;
      if (now - refused_since >= SpinningStreakNs) return LockResult::held;
      give_up = now + LockSpinNs;
    }
    if (now >= give_up) return LockResult::held;
    sched_yield();
  }
  refused_since = 0;
  return LockResult::taken;
}

enum class OpenedFile { usable, directory, replaced, failed };

// What was opened, looked at before the lock is taken (a file's identity
// does not change while it is open, and what is done under the lock keeps
// other programs waiting): a directory is no file for these programs.
OpenedFile examine_open_file(int fd, FileFacts& open_info) {
  if (!open_file_facts(fd, open_info)) return OpenedFile::failed;
  if (S_ISDIR(open_info.mode)) return OpenedFile::directory;
  return OpenedFile::usable;
}

// Under the lock: a name that no longer stands for the open file (see
// MaxReopens) must be opened again. A replaced file may keep another name
// (a backup keeps the replaced pair by hard links), so only the name looked
// up again tells. Asked for type and inode alone (platform/file_facts.h):
// a name check that read the timestamps would make the vote's next write
// to the file a journalled inode update.
OpenedFile examine_name(const FileFacts& open_info, const std::string& path) {
  FileFacts name_info;
  if (!file_facts(path, name_info)) return OpenedFile::replaced;
  return same_file(open_info, name_info) ? OpenedFile::usable : OpenedFile::replaced;
}

// The name with "\" turned into "/" and a drive prefix dropped, but no
// search of the directories: what the name means when it is spelled as it is
// on disk, which is nearly always (an exact match wins in any case).
std::string literal_path(const std::string& dos_name) {
  std::string path = dos_name;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    path.erase(0, 2);
  }
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// Data files are the owner's and the BBS's group's, never the world's: a
// umask of 000 must not leave votes writable by every account on the machine.
constexpr mode_t NewFileMode = 0660;

int open_retrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, NewFileMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens the file a DOS name stands for. The name as spelled is tried first,
// without creating anything; only when that finds nothing is the name
// resolved without regard to case (one directory search per component), and
// only then may the file be created. So a case variant on disk is found
// before a new file would be made, and the common case costs one open.
int open_dos_name(const std::string& dos_name, int flags, std::string& path) {
  path = literal_path(dos_name);
  if (!path.empty()) {
    int fd = open_retrying(path, flags & ~O_CREAT);
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  path = dos_resolve_path(dos_name);
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  return open_retrying(path, flags);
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
  if (dos_name.empty()) return DosStatus::not_found;

  for (int attempt = 0; attempt < MaxReopens; ++attempt) {
    std::string path;
    int fd = open_dos_name(dos_name, how.flags, path);
    if (fd < 0) return dos_status_from_errno(errno);

    FileFacts open_info;
    OpenedFile opened = examine_open_file(fd, open_info);
    if (opened == OpenedFile::usable && lock) {
      if (open_seam != nullptr) open_seam(path);
      LockResult result = take_lock(fd, how.writable);
      if (result != LockResult::taken) {
        close_quietly(fd);
        return result == LockResult::held ? DosStatus::access_denied : DosStatus::io_error;
      }
      opened = examine_name(open_info, path);
    }
    if (opened != OpenedFile::usable) {
      close_quietly(fd);
      if (opened == OpenedFile::replaced) continue;
      return DosStatus::io_error;
    }
    if (how.truncate && ftruncate(fd, 0) != 0) {
      close_quietly(fd);
      return DosStatus::io_error;
    }
    file.fd = fd;
    file.text = how.text;
    file.append = how.append;
    file.writable = how.writable;
    file.device = open_info.device;
    file.inode = open_info.inode;
    return DosStatus::ok;
  }
  return DosStatus::access_denied;
}

DosStatus dos_lock_opened(DosFile& file, const std::string& dos_name) {
  if (file.fd < 0 || file.text) return DosStatus::io_error;
  // What was opened, as the open looked at it: nothing more is asked of the
  // file under the lock than the name's look.
  FileFacts open_info;
  open_info.device = file.device;
  open_info.inode = file.inode;
  const std::string path = literal_path(dos_name);
  if (open_seam != nullptr) open_seam(path);
  const LockResult result = take_lock(file.fd, file.writable);
  if (result == LockResult::held) return DosStatus::access_denied;
  if (result == LockResult::failed) {
    dos_close(file);
    return DosStatus::io_error;
  }
  if (examine_name(open_info, path) != OpenedFile::usable) {
    dos_close(file);
    return DosStatus::not_found;
  }
  return DosStatus::ok;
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
  FileFacts info;
  if (file.fd < 0 || !open_file_facts(file.fd, info)) return -1;
  return info.size;
}

bool dos_truncate(DosFile& file, std::int64_t length) {
  if (file.fd < 0 || length < 0) return false;
  int result;
  do {
    result = ftruncate(file.fd, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

void dos_start_write_back(DosFile& file) {
  if (file.fd >= 0) sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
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
  return dos_remove_path(path);
}

DosStatus dos_remove_path(const std::string& path) {
  if (unlink(path.c_str()) != 0) return dos_status_from_errno(errno);
  return DosStatus::ok;
}

bool dos_file_exists(const std::string& dos_name) {
  const std::string path = dos_resolve_path(dos_name);
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::size_t dos_read_at(DosFile& file, std::int64_t offset, void* buffer, std::size_t size) {
  if (file.fd < 0 || file.text || offset < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = pread(file.fd, out + done, size - done,
                        static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) file.error = true;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t dos_write_at(DosFile& file, std::int64_t offset, const void* buffer, std::size_t size) {
  if (file.fd < 0 || file.text || file.append || offset < 0) return 0;
  const auto* data = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    ssize_t put = pwrite(file.fd, data + done, size - done,
                         static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      file.error = true;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  return done;
}

DosStatus dos_sync_directory(const std::string& dos_name) {
  const std::string path = dos_resolve_path(dos_name);
  if (path.empty()) return DosStatus::not_found;
  std::size_t slash = path.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int fd = open_retrying(dir, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return dos_status_from_errno(errno);
  int result;
  do {
    result = fsync(fd);
  } while (result != 0 && errno == EINTR);
  int error = errno;
  close(fd);
  // Some file systems cannot sync a directory; their renames are as durable
  // as they get.
  if (result != 0 && error != EINVAL && error != EROFS) return dos_status_from_errno(error);
  return DosStatus::ok;
}

DosStatus dos_create_new(const std::string& dos_name, DosFile& file) {
  file = DosFile{};
  const std::string path = dos_resolve_path(dos_name);
  if (path.empty()) return DosStatus::not_found;
  return dos_create_new_path(path, file);
}

DosStatus dos_create_new_path(const std::string& path, DosFile& file) {
  file = DosFile{};
  // O_EXCL refuses any name that exists, a symbolic link too (even one that
  // leads nowhere), so nothing is ever written through a planted link.
  int fd = open_retrying(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (fd < 0) return errno == EEXIST ? DosStatus::access_denied : dos_status_from_errno(errno);
  if (take_lock(fd, true) != LockResult::taken) {
    close_quietly(fd);
    unlink(path.c_str());
    return DosStatus::io_error;
  }
  file.fd = fd;
  file.writable = true;
  return DosStatus::ok;
}

DosStatus dos_open_log(const std::string& dos_name, DosFile& file) {
  file = DosFile{};
  if (dos_name.empty()) return DosStatus::not_found;
  // Whoever may write in the log's directory could leave a link there to a
  // file of the account the programs run as: O_NOFOLLOW refuses a symbolic
  // link, and a file with a second name (a hard link) is refused below. A
  // FIFO left there would stall every open without O_NONBLOCK.
  const int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK;
  std::string path = literal_path(dos_name);
  int fd = path.empty() ? -1 : open_retrying(path, flags & ~O_CREAT);
  if (fd < 0 && (path.empty() || errno == ENOENT)) {
    path = dos_resolve_path(dos_name);
    if (path.empty()) return DosStatus::not_found;
    fd = open_retrying(path, flags);
  }
  if (fd < 0) return dos_status_from_errno(errno);
  struct stat info;
  int refusal = 0;
  if (fstat(fd, &info) != 0) {
    refusal = errno;
  } else if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) {
    // A device (/dev/null) can only be the sysop's choice: making one takes
    // the administrator. A FIFO anyone can make.
    refusal = EINVAL;
  } else if (S_ISREG(info.st_mode) && info.st_nlink > 1) {
    refusal = EMLINK;
  } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    refusal = errno;
  }
  if (refusal != 0) {
    close(fd);
    errno = refusal;
    return DosStatus::io_error;
  }
  file.fd = fd;
  file.append = true;
  file.writable = true;
  return DosStatus::ok;
}

DosStatus dos_replace(const std::string& old_dos_name, const std::string& new_dos_name) {
  const std::string from = dos_resolve_path(old_dos_name);
  const std::string to = dos_resolve_path(new_dos_name);
  if (from.empty()) return DosStatus::not_found;
  if (to.empty()) return DosStatus::io_error;
  if (rename(from.c_str(), to.c_str()) != 0) return dos_status_from_errno(errno);
  return DosStatus::ok;
}

DosNameKind dos_name_kind(const std::string& dos_name) {
  const std::string path = dos_resolve_path(dos_name);
  FileFacts info;
  if (path.empty() || !name_facts(path, info)) {
    return errno == ENOENT || errno == ENOTDIR || path.empty() ? DosNameKind::missing
                                                               : DosNameKind::other;
  }
  return S_ISREG(info.mode) ? DosNameKind::file : DosNameKind::other;
}

DosNameKind dos_path_kind(const std::string& path) {
  FileFacts info;
  if (path.empty() || !name_facts(path, info)) {
    return errno == ENOENT || errno == ENOTDIR || path.empty() ? DosNameKind::missing
                                                               : DosNameKind::other;
  }
  return S_ISREG(info.mode) ? DosNameKind::file : DosNameKind::other;
}

std::string dos_link_target(const std::string& dos_name) {
  const std::string path = dos_resolve_path(dos_name);
  struct stat info;
  if (path.empty() || lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return dos_name;
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return dos_name;
  std::string target = real;
  free(real);
  return target;
}
