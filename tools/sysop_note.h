// The reason behind a tool's failure line: file, operation, the system's
// reason and what to do, on standard error, so that it reaches the sysop
// also when the console's output goes to a log or nowhere.
#pragma once

#include <string>

#include "platform/dos_status.h"
#include "tools/tool_console.h"

/// Writes "<program>: <text>" and a line end to standard error, after what
/// the console has gathered (so that the two keep their order on one
/// terminal).
void sysop_note(ToolConsole& console, const char* program, const std::string& text);

/// sysop_note with dos_failure_text(operation, path, status, error_number).
void sysop_failure_note(ToolConsole& console, const char* program, const std::string& operation,
                        const std::string& path, DosStatus status, int error_number);
