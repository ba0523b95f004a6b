/*
 * Opens the booth file under its lock and moves booth records between it and memory. A caller gets
 * its DosFile from the hold first, then reads the records and writes single ones back through that
 * same file. A record's place is its position times BoothRecordSize.
 */
#include "net/booth_hold.h"

#include "common/board_files.h"
#include "common/booth_open.h"

DosStatus hold_booth_file(const std::string& path, DosFile& file, int limit_seconds,
                          const std::function<void(const std::string&)>& note) {
  OpenWait wait;
  wait.limit_seconds = limit_seconds;
  const BoothOpened opened =
      open_booth_file(board_files(path, sibling_name(path, ".USR")), BoothUse::create, wait, file);
  if (note) {
    for (const std::string& line : opened.settled) note(line);
    if (!opened.refusal.empty()) note(opened.refusal);
  }
  // A refusal outranks the status of the open, so the caller sees access_denied whatever that
  // status says.
  if (!opened.refusal.empty()) return DosStatus::access_denied;
  return opened.status;
}

bool read_held_booths(DosFile& file, std::vector<BoothRecord>& records) {
  records.clear();
  const std::int64_t length = dos_file_length(file);
  if (length < 0) return false;
  const std::int64_t count = booth_record_count(length);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * BoothRecordSize);
  // An empty file skips the read and succeeds with no records; a short read fails before any
  // record is decoded.
  if (!bytes.empty() && dos_read_at(file, 0, bytes.data(), bytes.size()) != bytes.size()) {
    return false;
  }
  for (std::int64_t n = 0; n < count; ++n) {
    records.push_back(decode_booth(bytes.data() + n * static_cast<std::int64_t>(BoothRecordSize)));
  }
  return true;
}

bool write_held_booth(DosFile& file, int n, const BoothRecord& record) {
  std::uint8_t bytes[BoothRecordSize];
  encode_booth(record, bytes);
  const std::int64_t offset =
      static_cast<std::int64_t>(n) * static_cast<std::int64_t>(BoothRecordSize);
  return dos_write_at(file, offset, bytes, sizeof bytes) == sizeof bytes;
}
