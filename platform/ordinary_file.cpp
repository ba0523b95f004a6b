/*
 * Reads a file into memory up to a limit, and words the reason when that fails. The reader
 * resolves the name, opens it without waiting, checks the descriptor, then loops until the limit
 * or end of file. Its result and error value are what the reason function needs afterwards.
 */
#include "platform/ordinary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos_path.h"

namespace {

// What a name holds that is no ordinary file, for the sysop.
std::string kind_of(const std::string& path) {
  struct stat info;
  // Looks the name up afresh after the reader closed its descriptor, so a file replaced since may
  // give another kind, or none.
  if (stat(path.c_str(), &info) != 0) return "";
  if (S_ISDIR(info.st_mode)) return "a directory";
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
  return "";
}

}  // namespace

OrdinaryRead read_ordinary_file(const std::string& dos_name, std::size_t max_size,
                                std::string& bytes, int& error) {
  bytes.clear();
  error = 0;
  const std::string path = dos_resolve_path(dos_name);
  int fd;
  do {
    // Without O_NONBLOCK the open of a FIFO waits for a writer.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errno;
    return error == ENOENT || error == ENOTDIR ? OrdinaryRead::missing : OrdinaryRead::failed;
  }
  struct stat info;
  // Judged on the descriptor, not the name, so the file checked is the file read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return OrdinaryRead::not_ordinary;
  }
  OrdinaryRead result = OrdinaryRead::read;
  char buffer[8192];
  while (bytes.size() < max_size) {
    // With max_size 10000, a full first read of 8192 leaves 1808 to ask for; a longer file still
    // ends as read.
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, max_size - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      result = OrdinaryRead::failed;
      break;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // A failure midway leaves no partial contents.
  if (result != OrdinaryRead::read) bytes.clear();
  return result;
}

std::string ordinary_read_reason(const std::string& dos_name, OrdinaryRead result, int error) {
  if (result == OrdinaryRead::not_ordinary) {
    const std::string kind = kind_of(dos_resolve_path(dos_name));
    return "is not an ordinary file" + (kind.empty() ? std::string() : " (" + kind + ")");
  }
  if (result == OrdinaryRead::read) return "";
  return std::strerror(error);
}
