// The door's operations on the voter file, without any screen.
//
// The door keeps the caller's own record in memory for the whole call and
// writes it back after every vote, at the position found at start-up. Each
// operation is one short open through the shared open.
#pragma once

#include <cstdint>
#include <string>

#include "common/voter_record.h"
#include "door/shared_open.h"

enum class VoterStatus {
  ok,
  open_failed,  // missing ("r+b"), not creatable, held too long, ...
  full,         // a new caller, but the file holds MaxVoterRecords records
  write_short,  // the record could not be written whole
};

/// Finds the caller's record by name, byte for byte, in a file opened "a+b"
/// (created when missing), or appends a new record with no marks. `record`
/// and `voter_index` receive the caller's record and its position. A partial
/// record left at the end by an interrupted write is overwritten, so that the
/// new record lies at voter_index * 236, where save_voter_record finds it.
VoterStatus register_voter_record(const std::string& file_name, const std::string& caller_name,
                                  VoterRecord& record, std::int16_t& voter_index,
                                  const SharedOpenPolicy& policy);

/// Writes `record` at `voter_index` * 236 in a file opened "r+b".
VoterStatus save_voter_record(const std::string& file_name, const VoterRecord& record,
                              std::int16_t voter_index, const SharedOpenPolicy& policy);
