#include "utils/pack_booths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "utils/booth_bytes.h"
#include "utils/pack_seam.h"

namespace {

bool read_next(DosFile& file, std::uint8_t* record) {
  return dos_read(file, record, BoothRecordSize) == BoothRecordSize;
}

}  // namespace

BoothScan scan_booths(DosFile& source) {
  BoothScan scan;
  std::uint8_t record[BoothRecordSize];
  if (!dos_seek(source, 0, SEEK_SET)) return scan;
  while (read_next(source, record)) {
    if (booth_bytes_deleted(record)) scan.dropped.push_back(scan.records);
    ++scan.records;
  }
  return scan;
}

bool copy_kept_booths(DosFile& source, DosFile& target) {
  std::uint8_t record[BoothRecordSize];
  if (!dos_seek(source, 0, SEEK_SET)) return false;
  while (read_next(source, record)) {
    if (booth_bytes_deleted(record)) continue;
    if (dos_write(target, record, BoothRecordSize) != BoothRecordSize) return false;
    pack_step_done();
  }
  return true;
}

bool is_partial_pack(DosFile& source, DosFile& product) {
  std::int64_t length = dos_file_length(product);
  if (length < 0 || !dos_seek(product, 0, SEEK_SET) || !dos_seek(source, 0, SEEK_SET)) {
    return false;
  }
  std::uint8_t kept[BoothRecordSize];
  std::uint8_t made[BoothRecordSize];
  std::int64_t compared = 0;
  while (compared < length) {
    if (!read_next(source, kept)) return false;  // the product holds more than a PACK writes
    if (booth_bytes_deleted(kept)) continue;
    std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(length - compared, static_cast<std::int64_t>(BoothRecordSize)));
    if (dos_read(product, made, want) != want) return false;
    if (std::memcmp(kept, made, want) != 0) return false;
    compared += static_cast<std::int64_t>(want);
  }
  return true;
}
