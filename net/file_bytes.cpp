/*
 * Reads a whole file into memory under a size limit, and replaces a file by way of a temporary one
 * beside it. The write goes in a strict order: fill the temporary file, flush it, rename it, flush
 * the directory. Up to the rename, a failure leaves the old file untouched.
 */
#include "net/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A write may take only part of the data, so the loop goes on from where it stopped. An
// interrupted call is repeated; a result of zero counts as failure, or the loop might never end.
bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // The root keeps its slash: "/a" gives "/", while "/x/y" gives "/x".
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

FileBytesStatus read_file_bytes(const std::string& path, std::size_t max_size,
                                std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  // Never waits: a FIFO at the name is refused below instead of read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  // A symbolic link as the last part of the path makes the open fail, and is reported as io_error.
  if (fd < 0) return errno == ENOENT ? FileBytesStatus::not_found : FileBytesStatus::io_error;
  struct stat st {};
  FileBytesStatus status = FileBytesStatus::ok;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    status = FileBytesStatus::io_error;
  } else if (static_cast<std::uint64_t>(st.st_size) > max_size) {
    status = FileBytesStatus::too_large;
  } else {
    // Read to the end rather than trust the size: the file may still grow.
    std::uint8_t buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        status = FileBytesStatus::io_error;
        break;
      }
      if (n == 0) break;
      // Checked before the append, so the buffer never holds more than max_size bytes.
      if (bytes.size() + static_cast<std::size_t>(n) > max_size) {
        status = FileBytesStatus::too_large;
        break;
      }
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
  }
  ::close(fd);
  if (status != FileBytesStatus::ok) bytes.clear();
  return status;
}

bool write_file_atomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                           std::string& error, unsigned mode) {
  const std::string dir = directory_of(path);
  // The same directory keeps both names on one file system, which rename needs. A leftover from an
  // interrupted write is truncated and used again.
  const std::string temp = dir + "/." + file_name_of(path) + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                        static_cast<mode_t>(mode));
  if (fd < 0) {
    error = "cannot create " + temp + ": " + std::strerror(errno);
    return false;
  }
  const bool written = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // Kept because the close below may overwrite errno. The close comes first in the condition, so
  // the descriptor is released even when writing failed.
  const int saved = errno;
  if (::close(fd) != 0 || !written) {
    error = "cannot write " + temp + ": " + std::strerror(written ? errno : saved);
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temp + " to " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // Flushing the directory lets the new name survive a crash. The result does not depend on it, as
  // the file is already in place.
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return true;
}
