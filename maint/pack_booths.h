// The booth-file passes of PACK, on open files.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dos_file.h"

struct BoothScan {
  std::int64_t records = 0;           // whole records read
  std::vector<std::int64_t> dropped;  // positions of the deleted ones, ascending
};

/// Reads every whole record of `source` from its start.
BoothScan scan_booths(DosFile& source);

/// Appends the records of `source` that are not deleted to `target`, each
/// unchanged. A partial record at the end is not copied. Returns false when
/// a write stored less than a whole record.
bool copy_kept_booths(DosFile& source, DosFile& target);
