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
/// leftovers beside them, as found when first asked for, and the vote
/// record kept open for the call.
DoorPair& door_board();

/// The sysop's note (standard error and the log) for the data-file failure
/// the caller was just told of: which file, what was done, and why.
void note_failure();

/// The caller's message (and the log line) for a failed booth-file step:
/// "Unable to access the question file." for an open that failed,
/// "Unable to read from question file." for a short read or a moved record,
/// "Unable to write question to file." for the rest. Returns 0.
std::int16_t report_booth_failure(BoothStatus status);

/// Finds or adds the caller (door_control.caller_name) in the voter file and
/// keeps the record and its position in door_state. No message: start-up
/// reports a failure itself.
std::int16_t register_voter();

/// The caller's messages for a voter file step's result: 1 on ok, else the
/// refusal and 0.
std::int16_t report_voter_save(VoterStatus status);
