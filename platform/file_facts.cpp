#include "platform/file_facts.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

// STATX_TYPE and STATX_INO only, plus what a caller reads (links, size):
// no STATX_ATIME, MTIME, CTIME or BTIME. The device comes with every answer.
constexpr unsigned Wanted = STATX_TYPE | STATX_MODE | STATX_INO | STATX_NLINK | STATX_SIZE;

bool facts_at(int dir, const char* path, int flags, FileFacts& facts) {
  struct statx info {};
  int result;
  do {
    result = statx(dir, path, flags | AT_STATX_SYNC_AS_STAT, Wanted, &info);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return false;
  facts.mode = info.stx_mode;
  facts.device = (static_cast<std::uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
  facts.inode = info.stx_ino;
  facts.links = info.stx_nlink;
  facts.size = static_cast<std::int64_t>(info.stx_size);
  return true;
}

}  // namespace

bool file_facts(const std::string& path, FileFacts& facts) {
  return facts_at(AT_FDCWD, path.c_str(), 0, facts);
}

bool name_facts(const std::string& path, FileFacts& facts) {
  return facts_at(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, facts);
}

bool open_file_facts(int fd, FileFacts& facts) {
  return facts_at(fd, "", AT_EMPTY_PATH, facts);
}
