#include "platform/fixed_record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_facts.h"

namespace {

constexpr mode_t RecordMode = 0660;  // less the umask, as open applies it

int open_retrying(const std::string& path, int flags) {
  int fd;
  do {
    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end; plain_file then refuses
    // it as no regular file. The mode matters only with O_CREAT.
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, RecordMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// O_NOFOLLOW keeps out a symbolic link; a second name (a hard link) would
// let a write land in some other file.
bool plain_file(int fd, std::size_t size, bool empty_too, off_t& length) {
  FileFacts st;
  if (!open_file_facts(fd, st) || !S_ISREG(st.mode) || st.links != 1) return false;
  length = static_cast<off_t>(st.size);
  return st.size == static_cast<std::int64_t>(size) || (empty_too && st.size == 0);
}

ssize_t read_header(int fd, void* header, std::size_t header_size) {
  ssize_t got;
  do {
    got = ::pread(fd, header, header_size, 0);
  } while (got < 0 && errno == EINTR);
  return got;
}

// Whether `path` still names the kept file, as a regular file of one link
// and `size` bytes. A rename, a replacement or a second name all end it.
// No timestamp is read (platform/file_facts.h): the vote's two writes to
// the record that follow stay plain page-cache writes.
bool still_kept(const KeptFixedRecord& kept, const std::string& path, std::size_t size) {
  FileFacts st;
  return kept.fd >= 0 && name_facts(path, st) && S_ISREG(st.mode) && st.links == 1 &&
         st.size == static_cast<std::int64_t>(size) && st.device == kept.device &&
         st.inode == kept.inode;
}

}  // namespace

int fixed_record_open(const std::string& path, std::size_t size) {
  int fd = open_retrying(path, O_RDWR);
  // If another process makes the file between the two opens, O_EXCL fails this one and the result
  // is -1. A new file has length 0, which is why plain_file is told to accept empty ones.
  if (fd < 0 && errno == ENOENT) fd = open_retrying(path, O_RDWR | O_CREAT | O_EXCL);
  if (fd < 0) return -1;
  off_t length = 0;
  if (!plain_file(fd, size, true, length)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool fixed_record_write(int fd, std::int64_t offset, const void* bytes, std::size_t size) {
  const auto* at = static_cast<const char*>(bytes);
  while (size > 0) {
    // pwrite may write less than asked: if 10 of 16 bytes at offset 0 go out, the next round
    // writes 6 at offset 10. A result of 0 counts as failure, or the loop might never end.
    const ssize_t put = ::pwrite(fd, at, size, offset);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    at += put;
    offset += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool fixed_record_close(int fd) {
  // Linux has released the descriptor even when close is interrupted. Trying again could close one
  // that was since given out for another file.
  return ::close(fd) == 0 || errno == EINTR;
}

FixedRecordLook fixed_record_look(const std::string& path, std::size_t size, void* header,
                                  std::size_t header_size) {
  const int fd = open_retrying(path, O_RDONLY);
  if (fd < 0) return errno == ENOENT ? FixedRecordLook::missing : FixedRecordLook::other;
  off_t length = 0;
  FixedRecordLook look = FixedRecordLook::other;
  if (plain_file(fd, size, true, length)) {
    if (length == 0) {
      look = FixedRecordLook::empty;
    } else {
      // A short read leaves the look at other, and `header` may then be partly filled.
      if (read_header(fd, header, header_size) == static_cast<ssize_t>(header_size)) {
        look = FixedRecordLook::read;
      }
    }
  }
  ::close(fd);
  return look;
}

FixedRecordLook fixed_record_look_kept(KeptFixedRecord& kept, const std::string& path,
                                       std::size_t size, void* header, std::size_t header_size) {
  // An emptied file fails the size check in still_kept, so it is looked at again by name and
  // reported as empty.
  if (still_kept(kept, path, size) &&
      read_header(kept.fd, header, header_size) == static_cast<ssize_t>(header_size)) {
    return FixedRecordLook::read;
  }
  fixed_record_let_go(kept);
  return fixed_record_look(path, size, header, header_size);
}

int fixed_record_keep(KeptFixedRecord& kept, const std::string& path, std::size_t size) {
  if (still_kept(kept, path, size)) return kept.fd;
  fixed_record_let_go(kept);
  const int fd = fixed_record_open(path, size);
  FileFacts st;
  if (fd < 0 || !open_file_facts(fd, st)) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  kept.fd = fd;
  kept.device = st.device;
  kept.inode = st.inode;
  return fd;
}

void fixed_record_let_go(KeptFixedRecord& kept) {
  if (kept.fd >= 0) ::close(kept.fd);
  // Resetting fd to -1 makes a second call harmless and makes still_kept answer false.
  kept = KeptFixedRecord{};
}
