// The booth file held for tallynet's whole change: the exclusive lock every
// program takes before it changes the booth or voter file. A door holds it
// for the moments of one vote, so the hold is retried, as the door retries.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/booth_record.h"
#include "platform/dos_file.h"
#include "platform/dos_status.h"

constexpr int BoothHoldLimitSeconds = 30;

/// Opens `path` "r+b" with the lock (creating an empty file first when there
/// is none), retrying while another program holds it, for `limit_seconds`,
/// through the way every program takes into the booth file
/// (common/booth_open.h): leftovers of an interrupted PACK, RESET or RESTORE
/// are settled first, and `note` hears what was done, or what stopped it (a
/// leftover that is no ordinary file: access_denied).
DosStatus hold_booth_file(const std::string& path, DosFile& file,
                          int limit_seconds = BoothHoldLimitSeconds,
                          const std::function<void(const std::string&)>& note = nullptr);

/// Every whole record of the held file, from position 0.
bool read_held_booths(DosFile& file, std::vector<BoothRecord>& records);

/// Writes `record` at position `n` of the held file.
bool write_held_booth(DosFile& file, int n, const BoothRecord& record);
