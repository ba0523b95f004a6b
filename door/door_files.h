// The door's file operations as the booth screens use them: each reports its
// own failure to the caller (bright red line, ENTER prompt) and returns 0, or
// returns 1 on success.
#pragma once

#include <cstdint>

#include "common/board_files.h"
#include "common/booth_record.h"
#include "door/booth_store.h"
#include "door/voter_store.h"

/// The door's booth and voter files with the names of an interrupted PACK's
/// leftovers beside them, as found when first asked for.
const BoardFiles& door_board();

/// The sysop's note (standard error and the log) for the data-file failure
/// the caller was just told of: which file, what was done, and why.
void note_failure();

/// The caller's message (and the log line) for a failed booth-file step:
/// "Unable to access the question file." for an open that failed,
/// "Unable to read from question file." for a short read or a moved record,
/// "Unable to write question to file." for the rest. Returns 0.
std::int16_t report_booth_failure(BoothStatus status);

/// Reads booth record `n` of the door's booth file into `record`.
std::int16_t read_booth(int n, BoothRecord& record);

/// Finds or adds the caller (door_control.caller_name) in the voter file and
/// keeps the record and its position in door_state. No message: start-up
/// reports a failure itself.
std::int16_t register_voter();

/// Sets mark `n` in the caller's voter record as the file holds it now, and
/// takes that record as the in-memory copy (so marks that the sysop's PACK
/// moved are the ones the chooser uses from then on). No message: a vote runs
/// it while it holds the booth file, and must not wait for the caller then.
/// When the record cannot be read or written, the mark is still set in the
/// in-memory copy, so the question is not offered again in this call.
VoterStatus save_voter(int n);

/// save_voter's messages for its result: 1 on ok, else the refusal and 0.
std::int16_t report_voter_save(VoterStatus status);
