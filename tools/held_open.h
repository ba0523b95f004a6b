// How the sysop's tools open the shared data files: a door node holds a file
// for microseconds at a time, so a tool that tried only once would fail on
// any busy board. A file held for longer (tallyedit, or a door that stopped
// inside a step) is waited for up to a limit, then reported as held.
#pragma once

#include <string>

#include "platform/dos_file.h"

/// The limit in whole seconds: 20, or TALLY_OPEN_WAIT when it holds 1 to 20
/// (test set-ups with held files use it).
int held_open_limit_seconds();

/// open_waiting with the tools' wait (common/open_wait.h). Returns the last
/// status.
DosStatus open_held_file(const std::string& dos_name, const char* mode, DosFile& file);

/// Why an open gave `status`, for the sysop: held by another program, not
/// there, or the system's reason (errno as the open left it).
std::string open_failure_reason(DosStatus status, int error_number);
