// The door's operations on the voter file, without any screen.
//
// The door keeps the caller's own record in memory for the whole call. A vote
// sets one mark in the record as it is in the file now, so that the marks the
// sysop's PACK moved meanwhile stay where PACK put them. Each operation is
// one short open through the shared open.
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
/// new record lies at voter_index * 236, where save_voter_mark finds it.
VoterStatus register_voter_record(const std::string& file_name, const std::string& caller_name,
                                  VoterRecord& record, std::int16_t& voter_index,
                                  const OpenWait& policy);

/// Sets mark `n` in the caller's record within one open ("r+b"): reads the
/// record at `voter_index`; when that is not the caller's (by the name in
/// `record`), finds the caller's record by name; sets only that mark and
/// writes the record back. A caller no longer in the file (the sysop reset
/// it) is written at its end with only that mark; full when there is no
/// room. On ok `record` and `voter_index` are the record as written and its
/// position; otherwise they are unchanged.
VoterStatus save_voter_mark(const std::string& file_name, int n, VoterRecord& record,
                            std::int16_t& voter_index, const OpenWait& policy);

/// The voter file held open ("r+b") at the caller's record, between the look
/// at a mark and the setting of it, so that a vote costs one open.
struct CallerInVoters {
  std::string name;  // the voter file's
  DosFile file;
  std::int64_t at = -1;    // the caller's record, or -1: not in the file
  std::int64_t count = 0;  // whole records, when the caller is not in the file
  VoterRecord fresh;       // the caller's record as the file holds it
};

/// Opens the voter file "r+b" and finds the caller's record (as
/// save_voter_mark finds it) into `held`, which stays open on ok. With
/// `make_missing`, a voter file that is gone (the sysop's RESET, or RESTORE
/// of a board without one) is made again, empty, first: the caller is then
/// not in it and set_caller_mark registers them anew.
VoterStatus open_caller_record(const std::string& file_name, const VoterRecord& record,
                               std::int16_t voter_index, const OpenWait& policy,
                               CallerInVoters& held, bool make_missing = false);

/// Sets mark `n` in the record found by open_caller_record (a caller no
/// longer in the file gets a new record at its end), writes it and closes
/// the file. `record` and `voter_index` as with save_voter_mark.
VoterStatus set_caller_mark(CallerInVoters& held, int n, VoterRecord& record,
                            std::int16_t& voter_index);

/// Reads the caller's record as the file holds it now ("rb"; found as
/// save_voter_mark finds it) into `record` and `voter_index`; unchanged when
/// it cannot be read. not_found when the caller or the whole file is gone.
VoterStatus load_voter_record(const std::string& file_name, VoterRecord& record,
                              std::int16_t& voter_index, const OpenWait& policy);
