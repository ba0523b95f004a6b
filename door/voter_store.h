// The door's operations on the voter file, without any screen.
//
// The door keeps the caller's own record in memory for the whole call. A vote
// (common/vote_commit.h) sets one mark in the record as it is in the file
// now, so that the marks the sysop's PACK moved meanwhile stay where PACK put
// them. Each operation is one short open through the shared open.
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
  not_found,    // load: the caller's record, or the whole file, is no longer there
};

/// Finds the caller's record by name, byte for byte, in a file opened "a+b"
/// (created when missing), or appends a new record with no marks. `record`
/// and `voter_index` receive the caller's record and its position. A partial
/// record left at the end by an interrupted write is overwritten, so that the
/// new record lies at voter_index * 236, where a vote finds it.
VoterStatus register_voter_record(const std::string& file_name, const std::string& caller_name,
                                  VoterRecord& record, std::int16_t& voter_index,
                                  const OpenWait& policy);

/// Reads the caller's record as the file holds it now ("rb"; found where it
/// was, else by name) into `record` and `voter_index`; unchanged when
/// it cannot be read. not_found when the caller or the whole file is gone.
VoterStatus load_voter_record(const std::string& file_name, VoterRecord& record,
                              std::int16_t& voter_index, const OpenWait& policy);
