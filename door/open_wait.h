// How long the door waits for a data file held by another program.
#pragma once

/// The wait in whole seconds from the value of TALLY_OPEN_WAIT: 1 to 20
/// shortens the standard 20 seconds (test set-ups with held files use it);
/// anything else, or no value, gives 20. It can never make the wait longer.
int open_wait_seconds(const char* value);
