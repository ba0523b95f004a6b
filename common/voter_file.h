// Finding a caller's record in an open voter file, and writing one back:
// what the door's logon and vote and the finishing of a vote left half done
// all do the same way.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/voter_record.h"
#include "platform/dos_file.h"

/// Reads record `i`; false when there is no whole record there.
bool read_voter_at(DosFile& file, std::int64_t i, VoterRecord& record);

/// Writes record `i` whole; false when it could not.
bool write_voter_at(DosFile& file, std::int64_t i, const VoterRecord& record);

/// Looks for `name` from the start of the file, at most MaxVoterRecords
/// records. Returns its position with the record in `found`, or -1; `count`
/// receives the number of whole records read when it is not found.
std::int64_t find_voter(DosFile& file, std::string_view name, VoterRecord& found,
                        std::int64_t& count);

/// The record of `name`: at `at` when it is there (where the caller was
/// found before), else by name, since another program may have rewritten
/// the file. -1 when it is in neither; `count` as with find_voter.
std::int64_t locate_voter(DosFile& file, std::string_view name, std::int64_t at, VoterRecord& found,
                          std::int64_t& count);
