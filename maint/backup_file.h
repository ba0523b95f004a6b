// One backup of a database, BASE.Bnn beside the booth file, holding the
// booth file and the voter file as they were. Two forms are read:
//
// A directory (what PACK, RESET and RESTORE make): the replaced files
// themselves, kept by hard links as BOOTHS.QST and VOTERS.USR (copies where
// the file system cannot link, or where the file stays in use), the network
// side file beside them as BOOTHS.NET when the base is networked (tallynet
// only ever renames a new side file into place, so the link keeps the one of
// the moment), and MANIFEST, which says what they must hold (little-endian):
//   0   char[8]  "TALLYBAK"
//   8   uint16   format, 2
//   10  uint16   flags: bit 0 set when there was a voter file, bit 1 when
//                there was a side file
//   12  uint32   length of the booth file
//   16  uint32   length of the voter file (0 without one)
//   20  uint32   CRC-32C of the booth file
//   24  uint32   CRC-32C of the voter file
// without a side file (32 bytes, as before there were side files in backups):
//   28  uint32   CRC-32C of the 28 bytes before it
// with one (40 bytes):
//   28  uint32   length of the side file
//   32  uint32   CRC-32C of the side file
//   36  uint32   CRC-32C of the 36 bytes before it
// One rename of the directory makes the whole backup appear, so no backup
// name ever shows one file of a pair without the other.
//
// One file (what release 2.00 made):
//   0   char[8]  "TALLYBAK"
//   8   uint16   format, 1
//   10  uint16   flags: bit 0 set when there was a voter file
//   12  uint32   length of the booth file's bytes
//   16  uint32   length of the voter file's bytes (0 without a voter file)
//   20           the booth file's bytes, then the voter file's bytes
//   end - 4      uint32 CRC-32 (the zlib one) of every byte before it
//
// Either is whole only when lengths, marker, format and every checksum agree.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_file.h"

constexpr int MaxBackups = 99;  // BASE.B01 to BASE.B99
constexpr std::size_t BackupManifestSize = 32;
constexpr std::size_t BackupManifestWithSideSize = 40;

struct BackupHeader {
  bool has_voters = false;
  std::uint32_t booth_length = 0;
  std::uint32_t voter_length = 0;
  std::uint32_t booth_crc = 0;  // the manifest's sums (a one-file backup has none)
  std::uint32_t voter_crc = 0;
  bool has_side = false;  // the network side file, in a directory only
  std::uint32_t side_length = 0;
  std::uint32_t side_crc = 0;
};

/// The name of backup `number` (1 the newest) of the booth file `booth`; 0
/// gives the name under which a backup is made before it counts, -1 the name
/// under which one that goes is taken apart.
std::string backup_name(const std::string& booth, int number);

/// The names inside a backup directory.
std::string backup_booths_name(const std::string& backup);
std::string backup_voters_name(const std::string& backup);
std::string backup_manifest_name(const std::string& backup);
std::string backup_side_name(const std::string& backup);

/// The network side file of the base whose booth file is `booth` (BASE.NET
/// beside it, its letter case as on the disk), or "" when there is none.
std::string side_file_beside(const std::string& booth);

/// The manifest's bytes for `header`.
std::string backup_manifest(const BackupHeader& header);

enum class BackupCheck { whole, unreadable, not_a_backup, damaged };

/// Why a backup is not whole, as the end of a sentence ("" when it is).
const char* backup_check_text(BackupCheck check);

/// A backup opened for reading: where its booth file's bytes and its voter
/// file's bytes lie. Closes its files when it goes.
struct OpenBackup {
  BackupHeader header;
  DosFile single;  // a one-file backup
  DosFile booths;  // a directory's files
  DosFile voters;
  DosFile side;  // the side file of a directory, when it holds one
  DosFile* booth_source = nullptr;
  DosFile* voter_source = nullptr;
  std::int64_t booth_offset = 0;
  std::int64_t voter_offset = 0;
  OpenBackup() = default;
  OpenBackup(const OpenBackup&) = delete;
  OpenBackup& operator=(const OpenBackup&) = delete;
  ~OpenBackup();
};

/// Opens the backup `name` (either form) and checks every byte of it against
/// its lengths and checksums. `backup` is usable when the result is whole;
/// a missing name gives unreadable with `missing` set.
BackupCheck open_backup(const std::string& name, OpenBackup& backup, bool* missing = nullptr);

/// What a backup says it holds, from its manifest or header alone (a quick
/// look, no check of the files). `has_sums` tells whether the checksums are
/// the manifest's. False when `name` is no backup.
bool peek_backup(const std::string& name, BackupHeader& header, bool& has_sums);

/// True when the checked `backup` holds exactly the bytes of `booths` and
/// `voters` (nullptr: no voter file).
bool backup_holds(OpenBackup& backup, DosFile& booths, DosFile* voters);

/// Copies the backup's booth file, or its voter file, to the end of `target`.
bool copy_backup_booths(OpenBackup& backup, DosFile& target);
bool copy_backup_voters(OpenBackup& backup, DosFile& target);

/// Length and CRC-32C of a whole open file, read at offsets (its position is
/// left alone); when `target` is given every byte is also written to its end.
/// False when a read came back short or a write failed.
bool sum_file(DosFile& source, std::uint32_t& crc, std::int64_t& length, DosFile* target = nullptr);
