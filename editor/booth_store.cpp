#include "editor/booth_store.h"

#include <cstdio>

#include "common/board_files.h"

DosBoothStore::~DosBoothStore() {
  dos_close(file_);
}

bool DosBoothStore::read_record(std::int64_t index, BoothRecord& record) {
  std::uint8_t bytes[BoothRecordSize];
  if (index < 0 || !dos_seek(file_, index * static_cast<std::int64_t>(BoothRecordSize), SEEK_SET))
    return false;
  // Decoding waits for a full record, so a short read at the end of the file leaves the caller's
  // record unchanged.
  if (dos_read(file_, bytes, sizeof bytes) != sizeof bytes) return false;
  record = decode_booth(bytes);
  return true;
}

bool DosBoothStore::write_record(std::int64_t index, const BoothRecord& record) {
  std::uint8_t bytes[BoothRecordSize];
  encode_booth(record, bytes);
  if (index < 0 || !dos_seek(file_, index * static_cast<std::int64_t>(BoothRecordSize), SEEK_SET))
    return false;
  return dos_write(file_, bytes, sizeof bytes) == sizeof bytes;
}

DosStatus open_booth_store(const std::string& path, std::unique_ptr<BoothStore>& store) {
  DosFile file;
  DosStatus status = dos_open(path, "r+b", file);
  if (status != DosStatus::ok) return status;
  // Held now, so no PACK is under way: one that was interrupted is settled
  // before the editor works on its booth file, as every program does.
  std::string problem;
  settle_pair(board_files(path, sibling_name(path, ".USR")), problem);
  store = std::make_unique<DosBoothStore>(file);
  return status;
}

DosStatus create_booth_store(const std::string& path, std::unique_ptr<BoothStore>& store) {
  // "a+b" creates a missing file and leaves an existing one whole; the file
  // is then opened again for writing in place.
  DosFile file;
  DosStatus status = dos_open(path, "a+b", file);
  if (status != DosStatus::ok) return status;
  dos_close(file);
  return open_booth_store(path, store);
}
