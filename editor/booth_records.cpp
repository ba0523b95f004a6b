/*
 * Reads and writes booth records by position in one file that stays open for the life of the
 * store. Opening passes through the shared open first, relays what that settled or refused, and
 * only then wraps the open file in a store. Creating takes the same path with a different use.
 */
#include "editor/booth_records.h"

#include <cstdio>

#include "common/board_files.h"
#include "common/booth_open.h"

DosBoothRecords::~DosBoothRecords() {
  dos_close(file_);
}

bool DosBoothRecords::read_record(std::int64_t index, BoothRecord& record) {
  std::uint8_t bytes[BoothRecordSize];
  if (index < 0 || !dos_seek(file_, index * static_cast<std::int64_t>(BoothRecordSize), SEEK_SET))
    return false;
  if (dos_read(file_, bytes, sizeof bytes) != sizeof bytes) return false;
  // Decoding waits until the whole record has arrived, so a short read at the end of the file
  // cannot half fill it.
  record = decode_booth(bytes);
  return true;
}

bool DosBoothRecords::write_record(std::int64_t index, const BoothRecord& record) {
  std::uint8_t bytes[BoothRecordSize];
  encode_booth(record, bytes);
  if (index < 0 || !dos_seek(file_, index * static_cast<std::int64_t>(BoothRecordSize), SEEK_SET))
    return false;
  return dos_write(file_, bytes, sizeof bytes) == sizeof bytes;
}

DosStatus open_booth_records(const std::string& path, std::unique_ptr<BoothRecords>& store,
                             const BoothRecordsWait& wait, BoothUse use) {
  DosFile file;
  const BoothOpened opened = open_booth_file(board_files(path, sibling_name(path, ".USR")), use,
                                             tool_open_wait(wait.notice), file);
  if (wait.settled) {
    for (const std::string& line : opened.settled) wait.settled(line);
  }
  if (!opened.refusal.empty()) {
    if (wait.settled) wait.settled(opened.refusal);
    return DosStatus::access_denied;
  }
  if (opened.status != DosStatus::ok) return opened.status;
  // The store owns the handle from here and closes it in its destructor; the earlier returns leave
  // `store` as it was.
  store = std::make_unique<DosBoothRecords>(file);
  return DosStatus::ok;
}

DosStatus create_booth_records(const std::string& path, std::unique_ptr<BoothRecords>& store,
                               const BoothRecordsWait& wait) {
  return open_booth_records(path, store, wait, BoothUse::create);
}
