// The kit's service step, run while it waits for the caller: carrier,
// signals, the call's time and the caller's inactivity, the sysop's keys.
#pragma once

#include <csignal>

/// Set by SIGHUP and SIGTERM.
extern volatile std::sig_atomic_t kit_hangup_signal;

long kit_seconds_left();
void kit_service_step();
