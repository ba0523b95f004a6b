#include "maint/pack_booths.h"

#include <cstdio>
#include <cstring>

#include "common/booth_bytes.h"
#include "common/step_seam.h"

namespace {

// The whole records of `source` in one read: a booth file is small (200
// records are 120 KB), and one read and one write cost far less than one
// system call per record.
bool read_whole_records(DosFile& source, std::vector<std::uint8_t>& bytes) {
  const std::int64_t length = dos_file_length(source);
  if (length < 0) return false;
  bytes.resize(static_cast<std::size_t>(length - length % BoothRecordSize));
  return dos_read_at(source, 0, bytes.data(), bytes.size()) == bytes.size();
}

}  // namespace

BoothScan scan_booths(DosFile& source) {
  BoothScan scan;
  std::vector<std::uint8_t> bytes;
  if (!read_whole_records(source, bytes)) return scan;
  for (std::size_t at = 0; at < bytes.size(); at += BoothRecordSize) {
    if (booth_bytes_deleted(bytes.data() + at)) scan.dropped.push_back(scan.records);
    ++scan.records;
  }
  return scan;
}

bool copy_kept_booths(DosFile& source, DosFile& target) {
  std::vector<std::uint8_t> bytes;
  if (!read_whole_records(source, bytes)) return false;
  std::size_t kept = 0;
  for (std::size_t at = 0; at < bytes.size(); at += BoothRecordSize) {
    if (booth_bytes_deleted(bytes.data() + at)) continue;
    if (kept != at) std::memmove(bytes.data() + kept, bytes.data() + at, BoothRecordSize);
    kept += BoothRecordSize;
  }
  if (dos_write(target, bytes.data(), kept) != kept) return false;
  maint_step_done();
  return true;
}
