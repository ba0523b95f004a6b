// What the programs ask of a file's inode: its kind, identity, links and
// size, and never its timestamps. On Linux 6.13 and later a file whose
// change time was read (stat, lstat, fstat all read it) has its next write
// stamp a fine-grained time, which dirties the inode and journals it: a
// small pwrite goes from about 0.5 to 1.5 us. statx asked for these fields
// alone reads no timestamp, so the writes that follow a name check stay
// plain page-cache writes.
#pragma once

#include <cstdint>
#include <string>

struct FileFacts {
  unsigned mode = 0;  // st_mode's file type bits and permissions
  std::uint64_t device = 0, inode = 0;
  std::uint64_t links = 0;
  std::int64_t size = 0;
};

/// The facts of the file at `path`, following a symbolic link at it (as
/// stat does). False, with errno set, when there are none.
bool file_facts(const std::string& path, FileFacts& facts);

/// The same for the name itself, a symbolic link included (as lstat does).
bool name_facts(const std::string& path, FileFacts& facts);

/// The same for an open descriptor (as fstat does).
bool open_file_facts(int fd, FileFacts& facts);

inline bool same_file(const FileFacts& a, const FileFacts& b) {
  return a.device == b.device && a.inode == b.inode;
}
