// tallymaint LIST: the backups PACK, RESET and RESTORE keep, newest first,
// each with its number for RESTORE, when it was made and what it holds.
#pragma once

#include "tools/board_names.h"
#include "tools/tool_console.h"

/// Lists the backups of the board `names` names. Changes nothing and takes
/// no lock: a backup is never written once it has its number. Returns
/// maint_exit_completed.
int list_backups(ToolConsole& console, const BoardFiles& names);
