// A file of one fixed size that is kept and written over in place, so that
// a write to it is no directory or journal work. Opened by path, never
// through a link: a symbolic link is refused, and so is a file with a
// second name, anything but a regular file, or one of another size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// The file at `path` open for writing in place: an existing regular file
/// of one link whose size is 0 or `size`, or else a new one made
/// exclusively (mode 0660 less the umask). -1 when neither can be had.
int fixed_record_open(const std::string& path, std::size_t size);

/// Writes all of `bytes` at `offset`; false when it could not.
bool fixed_record_write(int fd, std::int64_t offset, const void* bytes, std::size_t size);

/// False when the close reports a failed write.
bool fixed_record_close(int fd);

enum class FixedRecordLook {
  missing,  // nothing at the name
  empty,    // a regular file of no bytes (made, then stopped before a write)
  read,     // a regular file of one link and `size` bytes: its header read
  other,    // anything else (link, directory, other size, unreadable)
};

/// Reads the first `header_size` bytes of the file at `path` when it is a
/// regular file of one link and of `size` bytes, in one read.
FixedRecordLook fixed_record_look(const std::string& path, std::size_t size, void* header,
                                  std::size_t header_size);

/// A record kept open from one use to the next, with the file it was when
/// opened, so that the next look or write need not open it by name again.
struct KeptFixedRecord {
  int fd = -1;
  std::uint64_t device = 0, inode = 0;
};

/// fixed_record_look through `kept` while `path` still names the file it
/// holds (one stat and one read); otherwise by the name, and `kept` is let go.
FixedRecordLook fixed_record_look_kept(KeptFixedRecord& kept, const std::string& path,
                                       std::size_t size, void* header, std::size_t header_size);

/// The descriptor of the record at `path`: `kept`'s while the name still
/// names its file, else the file opened by fixed_record_open and kept.
/// -1 when it cannot be had. The descriptor stays `kept`'s: not closed.
int fixed_record_keep(KeptFixedRecord& kept, const std::string& path, std::size_t size);

/// Closes what `kept` holds.
void fixed_record_let_go(KeptFixedRecord& kept);
