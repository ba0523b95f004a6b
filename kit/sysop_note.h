// Where the sysop's notes may go, inside the kit; kit_sysop_note is in
// kit.h.
#pragma once

/// True when standard error is the caller's terminal or socket.
bool kit_stderr_reaches_caller();

/// Where standard error leads, for what the sysop may be sent there: a
/// terminal of the sysop's gets everything, a file or a pipe (a log, perhaps
/// copied to the caller) the text of notes only, the caller's line nothing.
enum class ConsoleReach { sysop_terminal, file, pipe, nothing };
ConsoleReach kit_stderr_reach();
