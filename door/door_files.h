// The door's file operations as the booth screens use them: each reports its
// own failure to the caller (bright red line, ENTER prompt) and returns 0, or
// returns 1 on success.
#pragma once

#include <cstdint>

#include "common/booth_record.h"

/// Reads booth record `n` of the door's booth file into `record`.
std::int16_t read_booth(int n, BoothRecord& record);

/// Finds or adds the caller (door_control.caller_name) in the voter file and
/// keeps the record and its position in door_state. No message: start-up
/// reports a failure itself.
std::int16_t register_voter();

/// Writes the caller's in-memory voter record back at its position.
std::int16_t save_voter();
