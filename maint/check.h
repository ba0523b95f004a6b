// tallymaint CHECK: is a board sound? A read-only look at the booth file,
// the voter file and what an interrupted PACK left, under the readers' share
// locks (booth file first, then voter file, as every program takes them).
// Writes nothing and finishes nothing: a file is left exactly as found.
#pragma once

#include "maint/maint_command.h"
#include "tools/shared_read.h"
#include "tools/tool_console.h"

enum CheckExit {
  check_exit_sound = 0,
  check_exit_findings = 1,
  check_exit_unreadable = 2,  // a file could not be opened or read
};

/// Checks the database `names` in the current directory, writes each
/// finding with its file and record number, and returns a CheckExit.
/// Waits up to `wait_seconds` for a file that a writer holds.
int check_database(ToolConsole& console, const BoardFiles& names,
                   int wait_seconds = SharedReadWaitSeconds);
