/*
 * Finds the deleted booth records of one file and copies the others, in their order, to a second
 * file. Both passes rewind first and stop at the first short read, so a partial record at the end
 * is neither counted nor copied.
 */
#include "utils/pack_booths.h"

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
    // Taken before the increment, so positions count from 0 and come out ascending.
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
