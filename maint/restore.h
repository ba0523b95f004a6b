// RESTORE: puts backup n (1 the newest) that PACK or RESET kept back in
// place of the booth file and the voter file.
//
// It replaces the pair as PACK does (pack.h), under the same locks and with
// the same commit, so that a door sees the old pair or the restored one and
// never a mix: the backup is checked whole first; its booth file is written
// as .TMP and its voter file as .UTM, each new and flushed; .TMP is renamed
// over the booth file (the commit), then .UTM over the voter file. A backup
// made without a voter file removes the voter file as RESET does: an empty
// .UTM takes its place, then goes. The backup itself stays where it is.
#pragma once

#include "maint/maint_command.h"
#include "tools/tool_console.h"

/// Runs RESTORE of backup `number` on the files named in `names` and returns
/// a MaintExit code.
int restore_database(ToolConsole& console, const BoardFiles& names, int number);
