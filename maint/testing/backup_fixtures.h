// For the backup tests: what a backup holds, read back through its check,
// backups planted in either form, and the backup setting for the length of a
// test.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "common/little_endian.h"
#include "maint/backup_crc.h"
#include "maint/backup_file.h"
#include "platform/dos_file.h"
#include "platform/dos_links.h"
#include "platform/testing/temp_dir.h"

struct KeptPair {
  bool whole = false;
  bool has_voters = false;
  std::string booths;
  std::string voters;
  bool operator==(const KeptPair&) const = default;
};

inline std::string read_all_of(DosFile* file, std::int64_t at, std::uint32_t length) {
  std::string bytes(length, '\0');
  if (file != nullptr) dos_read_at(*file, at, bytes.data(), bytes.size());
  return bytes;
}

inline KeptPair kept_pair(const std::string& path) {
  KeptPair kept;
  OpenBackup backup;
  if (open_backup(path, backup) != BackupCheck::whole) return kept;
  kept.whole = true;
  kept.has_voters = backup.header.has_voters;
  kept.booths = read_all_of(backup.booth_source, backup.booth_offset, backup.header.booth_length);
  kept.voters = read_all_of(backup.voter_source, backup.voter_offset, backup.header.voter_length);
  return kept;
}

inline KeptPair pair_of(const std::string& booths, const std::string* voters) {
  return KeptPair{true, voters != nullptr, booths, voters ? *voters : std::string()};
}

inline bool write_whole(const std::string& path, const std::string& bytes) {
  DosFile file;
  if (dos_open(path, "wb", file, false) != DosStatus::ok) return false;
  const bool written = dos_write(file, bytes.data(), bytes.size()) == bytes.size();
  return dos_close(file) == DosStatus::ok && written;
}

// Makes `path` a backup holding `kept`, in the form PACK makes now (a
// directory; here with copies rather than links).
inline bool plant_backup(const std::string& path, const KeptPair& kept) {
  BackupHeader header;
  header.has_voters = kept.has_voters;
  header.booth_length = static_cast<std::uint32_t>(kept.booths.size());
  header.voter_length = static_cast<std::uint32_t>(kept.voters.size());
  header.booth_crc = backup_crc32c(0, kept.booths.data(), kept.booths.size());
  header.voter_crc = backup_crc32c(0, kept.voters.data(), kept.voters.size());
  return dos_make_directory(path) == DosStatus::ok &&
         write_whole(backup_booths_name(path), kept.booths) &&
         (!kept.has_voters || write_whole(backup_voters_name(path), kept.voters)) &&
         write_whole(backup_manifest_name(path), backup_manifest(header));
}

// The side file a whole backup holds, or nothing.
inline std::optional<std::string> kept_side(const std::string& path) {
  OpenBackup backup;
  if (open_backup(path, backup) != BackupCheck::whole || !backup.header.has_side) {
    return std::nullopt;
  }
  return read_all_of(&backup.side, 0, backup.header.side_length);
}

// Adds the side file `side` to the directory backup `path`.
inline bool plant_side(const std::string& path, const std::string& side) {
  BackupHeader header;
  bool has_sums = false;
  if (!peek_backup(path, header, has_sums) || !has_sums) return false;
  header.has_side = true;
  header.side_length = static_cast<std::uint32_t>(side.size());
  header.side_crc = backup_crc32c(0, side.data(), side.size());
  return write_whole(backup_side_name(path), side) &&
         write_whole(backup_manifest_name(path), backup_manifest(header));
}

// Makes `path` a one-file backup holding `kept`, as release 2.00's PACK
// made it.
inline bool plant_single_file_backup(const std::string& path, const KeptPair& kept) {
  std::string bytes = "TALLYBAK";
  std::uint8_t head[12];
  put_le16(head, 1);
  put_le16(head + 2, kept.has_voters ? 1 : 0);
  put_le32(head + 4, static_cast<std::uint32_t>(kept.booths.size()));
  put_le32(head + 8, static_cast<std::uint32_t>(kept.voters.size()));
  bytes.append(reinterpret_cast<const char*>(head), sizeof head);
  bytes += kept.booths + kept.voters;
  std::uint8_t trailer[4];
  put_le32(trailer, backup_crc32(0, bytes.data(), bytes.size()));
  bytes.append(reinterpret_cast<const char*>(trailer), sizeof trailer);
  return write_whole(path, bytes);
}

// True when a backup of either form (or anything else) has the name.
inline bool backup_exists(const std::string& path) {
  return dos_path_kind(path) != DosNameKind::missing;
}

// TALLY_BACKUPS for one test; unset at its end.
struct BackupsSetTo {
  explicit BackupsSetTo(const char* value) { ::setenv("TALLY_BACKUPS", value, 1); }
  ~BackupsSetTo() { ::unsetenv("TALLY_BACKUPS"); }
  BackupsSetTo(const BackupsSetTo&) = delete;
  BackupsSetTo& operator=(const BackupsSetTo&) = delete;
};
