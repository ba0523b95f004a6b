// For the backup tests: what a backup file holds, read back through its
// check, and the backup setting for the length of a test.
#pragma once

#include <stdlib.h>

#include <string>

#include "platform/dos_file.h"
#include "platform/testing/temp_dir.h"
#include "maint/backup_file.h"

struct KeptPair {
  bool whole = false;
  bool has_voters = false;
  std::string booths;
  std::string voters;
  bool operator==(const KeptPair&) const = default;
};

inline KeptPair kept_pair(const std::string& path) {
  KeptPair kept;
  DosFile file;
  if (dos_open(path, "rb", file, false) != DosStatus::ok) return kept;
  BackupHeader header;
  if (check_backup(file, header) == BackupCheck::whole) {
    kept.whole = true;
    kept.has_voters = header.has_voters;
    kept.booths.resize(header.booth_length);
    kept.voters.resize(header.voter_length);
    dos_read_at(file, backup_booth_offset(), kept.booths.data(), kept.booths.size());
    dos_read_at(file, backup_voter_offset(header), kept.voters.data(), kept.voters.size());
  }
  dos_close(file);
  return kept;
}

inline KeptPair pair_of(const std::string& booths, const std::string* voters) {
  return KeptPair{true, voters != nullptr, booths, voters ? *voters : std::string()};
}

// Makes `path` a backup holding `kept`, as PACK would have made it.
inline bool plant_backup(const std::string& path, const KeptPair& kept) {
  TestTempDir scratch;
  scratch.write("B", kept.booths);
  scratch.write("V", kept.voters);
  DosFile booths, voters, target;
  bool done = dos_open(scratch / "B", "rb", booths) == DosStatus::ok &&
              dos_open(scratch / "V", "rb", voters) == DosStatus::ok &&
              dos_open(path, "wb", target) == DosStatus::ok &&
              write_backup(booths, kept.has_voters ? &voters : nullptr, target) == BackupWrite::ok;
  dos_close(booths);
  dos_close(voters);
  return dos_close(target) == DosStatus::ok && done;
}

// TALLY_BACKUPS for one test; unset at its end.
struct BackupsSetTo {
  explicit BackupsSetTo(const char* value) { ::setenv("TALLY_BACKUPS", value, 1); }
  ~BackupsSetTo() { ::unsetenv("TALLY_BACKUPS"); }
  BackupsSetTo(const BackupsSetTo&) = delete;
  BackupsSetTo& operator=(const BackupsSetTo&) = delete;
};
