// RESET: every vote counter of every booth back to 0, and the voter file
// removed, so that no caller has a recorded vote any more.
//
// The counters and the marks must go together: counters cleared with marks
// kept shut callers out of questions nobody has voted on; marks gone with the
// counters kept let every caller vote twice. So RESET replaces the pair as
// PACK does (pack.h): the reset booth file as .QNW, an empty voter file as
// .UTM, .QNW renamed over the booth file (the commit), .UTM over the voter
// file, and the emptied voter file then removed.
#pragma once

#include "maint/maint_command.h"
#include "tools/tool_console.h"

/// Runs RESET on the files named in `names` and returns a MaintExit code.
int reset_database(ToolConsole& console, const BoardFiles& names);
