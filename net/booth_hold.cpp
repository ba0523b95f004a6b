#include "net/booth_hold.h"

#include <chrono>
#include <thread>

DosStatus hold_booth_file(const std::string& path, DosFile& file, int limit_seconds) {
  if (!dos_file_exists(path)) {
    DosFile created;
    const DosStatus status = dos_open(path, "a+b", created);
    if (status == DosStatus::ok) dos_close(created);
  }
  const auto start = std::chrono::steady_clock::now();
  auto wait = std::chrono::microseconds(100);
  for (;;) {
    const DosStatus status = dos_open(path, "r+b", file);
    if (status != DosStatus::access_denied) return status;
    if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(limit_seconds)) {
      return status;
    }
    std::this_thread::sleep_for(wait);
    if (wait < std::chrono::milliseconds(50)) wait *= 2;
  }
}

bool read_held_booths(DosFile& file, std::vector<BoothRecord>& records) {
  records.clear();
  const std::int64_t length = dos_file_length(file);
  if (length < 0) return false;
  const std::int64_t count = booth_record_count(length);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * BoothRecordSize);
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
