#include "door/booth_store.h"

#include <cstdio>

namespace {

constexpr std::int64_t record_offset(int n) {
  return static_cast<std::int64_t>(n) * static_cast<std::int64_t>(BoothRecordSize);
}

bool read_record_at(DosFile& file, int n, BoothRecord& record) {
  std::uint8_t bytes[BoothRecordSize];
  if (n < 0 || !dos_seek(file, record_offset(n), SEEK_SET)) return false;
  if (dos_read(file, bytes, sizeof bytes) != sizeof bytes) return false;
  record = decode_booth(bytes);
  return true;
}

bool write_record_at(DosFile& file, int n, const BoothRecord& record) {
  std::uint8_t bytes[BoothRecordSize];
  encode_booth(record, bytes);
  if (!dos_seek(file, record_offset(n), SEEK_SET)) return false;
  return dos_write(file, bytes, sizeof bytes) == sizeof bytes;
}

}  // namespace

BoothStatus read_booth_record(const std::string& file_name, int n, BoothRecord& record,
                              const SharedOpenPolicy& policy) {
  DosFile file;
  if (shared_open(file_name, "r+b", file, policy) != DosStatus::ok) {
    return BoothStatus::open_failed;
  }
  const bool read = read_record_at(file, n, record);
  dos_close(file);
  return read ? BoothStatus::ok : BoothStatus::read_short;
}

BoothStatus scan_booths(const std::string& file_name, std::vector<ScannedBooth>& records,
                        const SharedOpenPolicy& policy, int max_records) {
  records.clear();
  DosFile file;
  if (shared_open(file_name, "r+b", file, policy) != DosStatus::ok) {
    return BoothStatus::open_failed;
  }
  std::uint8_t bytes[BoothRecordSize];
  for (int position = 0; position < max_records; ++position) {
    if (dos_read(file, bytes, sizeof bytes) != sizeof bytes) break;
    records.push_back({position, decode_booth(bytes)});
  }
  dos_close(file);
  return BoothStatus::ok;
}

BoothStatus update_booth_record(const std::string& file_name, int n, BoothRecord& record,
                                const std::function<bool(BoothRecord&)>& change,
                                const SharedOpenPolicy& policy) {
  DosFile file;
  if (shared_open(file_name, "r+b", file, policy) != DosStatus::ok) {
    return BoothStatus::open_failed;
  }
  BoothStatus status = BoothStatus::ok;
  if (!read_record_at(file, n, record)) {
    status = BoothStatus::read_short;
  } else if (!change(record)) {
    status = BoothStatus::cancelled;
  } else if (!write_record_at(file, n, record)) {
    status = BoothStatus::write_short;
  }
  if (dos_close(file) != DosStatus::ok && status == BoothStatus::ok) {
    status = BoothStatus::write_short;
  }
  return status;
}

BoothStatus append_booth_record(const std::string& file_name, const BoothRecord& record,
                                int& position, const SharedOpenPolicy& policy) {
  DosFile file;
  if (shared_open(file_name, "a+b", file, policy) != DosStatus::ok) {
    return BoothStatus::open_failed;
  }
  const std::int64_t length = dos_file_length(file);
  const std::int64_t count = booth_record_count(length);
  if (length < 0) {
    dos_close(file);
    return BoothStatus::write_short;
  }
  if (count >= MaxBoothRecords) {
    dos_close(file);
    return BoothStatus::full;
  }
  position = static_cast<int>(count);
  // Every write of an "a+b" file goes to the end, so a partial record is cut
  // off first: the new record then starts where the last whole one ends.
  std::uint8_t bytes[BoothRecordSize];
  encode_booth(record, bytes);
  bool written = true;
  if (length != record_offset(position)) written = dos_truncate(file, record_offset(position));
  if (written) written = dos_write(file, bytes, sizeof bytes) == sizeof bytes;
  if (dos_close(file) != DosStatus::ok) written = false;
  return written ? BoothStatus::ok : BoothStatus::write_short;
}
