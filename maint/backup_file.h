// One backup of a database: a single file, BASE.Bnn beside the booth file,
// that holds the booth file and the voter file as they were, so that one
// rename makes it appear whole and no backup can ever show one file of a
// pair without the other.
//
// Layout (little-endian):
//   0   char[8]  "TALLYBAK"
//   8   uint16   format, 1
//   10  uint16   flags: bit 0 set when there was a voter file
//   12  uint32   length of the booth file's bytes
//   16  uint32   length of the voter file's bytes (0 without a voter file)
//   20           the booth file's bytes, then the voter file's bytes
//   end - 4      uint32 CRC-32 (the zlib one) of every byte before it
// A file whose length, marker, format or checksum disagree is no backup.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_file.h"

constexpr std::size_t BackupHeaderSize = 20;
constexpr std::size_t BackupTrailerSize = 4;
constexpr int MaxBackups = 99;  // BASE.B01 to BASE.B99

struct BackupHeader {
  bool has_voters = false;
  std::uint32_t booth_length = 0;
  std::uint32_t voter_length = 0;
};

/// CRC-32 of `size` bytes, continuing from `crc` (0 to start).
std::uint32_t backup_crc32(std::uint32_t crc, const void* bytes, std::size_t size);

/// The name of backup `number` (1 the newest) of the booth file `booth`, or
/// with 0 the name under which a backup is made before it counts.
std::string backup_name(const std::string& booth, int number);

enum class BackupWrite { ok, read_failed, write_failed, too_large };

/// Writes a whole backup of `booths` and `voters` (nullptr: there is no voter
/// file) into the empty `target` and flushes it. Reads at offsets, so the
/// sources' positions are left alone.
BackupWrite write_backup(DosFile& booths, DosFile* voters, DosFile& target);

enum class BackupCheck { whole, unreadable, not_a_backup, damaged };

/// Reads all of `backup` and checks it against its header and checksum.
/// `header` is filled when the result is whole.
BackupCheck check_backup(DosFile& backup, BackupHeader& header);

/// Where a checked backup keeps the booth file's bytes and the voter file's.
inline std::int64_t backup_booth_offset() {
  return BackupHeaderSize;
}
inline std::int64_t backup_voter_offset(const BackupHeader& header) {
  return BackupHeaderSize + static_cast<std::int64_t>(header.booth_length);
}

/// True when the checked `backup` holds exactly the bytes of `booths` and
/// `voters` (nullptr: no voter file).
bool backup_holds(DosFile& backup, const BackupHeader& header, DosFile& booths, DosFile* voters);

/// Copies `length` bytes of `source` from `offset` to the end of `target`.
/// False when a read came back short or a write failed.
bool copy_bytes_at(DosFile& source, std::int64_t offset, std::int64_t length, DosFile& target);
