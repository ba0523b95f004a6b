// The editor's view of its booth file: whole records by position.
//
// The editor holds one booth file open for its whole run. Everything it does
// with the file goes through this narrow interface, so that tests can put a
// file that refuses writes in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/booth_open.h"
#include "common/booth_record.h"
#include "platform/dos_file.h"
#include "platform/dos_status.h"

class BoothRecords {
 public:
  virtual ~BoothRecords() = default;

  /// Reads the record at position `index` (byte index * 613). True only when
  /// all 613 bytes arrived; `record` is left alone otherwise.
  virtual bool read_record(std::int64_t index, BoothRecord& record) = 0;

  /// Writes `record` at position `index`. True only when all 613 bytes were
  /// written.
  virtual bool write_record(std::int64_t index, const BoothRecord& record) = 0;
};

/// The booth file on disk, open for reading and writing, locked against every
/// other open until the store is destroyed.
class DosBoothRecords : public BoothRecords {
 public:
  explicit DosBoothRecords(DosFile file) : file_(file) {}
  ~DosBoothRecords() override;
  DosBoothRecords(const DosBoothRecords&) = delete;
  DosBoothRecords& operator=(const DosBoothRecords&) = delete;

  bool read_record(std::int64_t index, BoothRecord& record) override;
  bool write_record(std::int64_t index, const BoothRecord& record) override;

 private:
  DosFile file_;
};

/// What the editor shows while it opens its booth file: `notice` once the
/// file has been held by another program for a second (the open waits up to
/// 20 seconds, TALLY_OPEN_WAIT shortens it), `settled` for each leftover of
/// an interrupted PACK, RESET or RESTORE that was settled, and for one that
/// stopped the open.
struct BoothRecordsWait {
  std::function<void()> notice;
  std::function<void(const std::string&)> settled;
};

/// Opens an existing booth file for reading and writing through the way
/// every program takes into it (common/booth_open.h), held against every
/// other open. Gives ok (and sets `store`), not_found when there is no such
/// file, access_denied while another program holds it (or a leftover that
/// is no ordinary file stops it), or io_error.
DosStatus open_booth_records(const std::string& path, std::unique_ptr<BoothRecords>& store,
                             const BoothRecordsWait& wait = {}, BoothUse use = BoothUse::change);

/// Makes an empty booth file where none exists (an existing file, even one
/// that appeared meanwhile, is never truncated) and opens it as above.
DosStatus create_booth_records(const std::string& path, std::unique_ptr<BoothRecords>& store,
                               const BoothRecordsWait& wait = {});
