// PACK: drops the deleted booths from the booth file and moves every
// caller's voted marks so that they stay with the booths that remain.
//
// The booth file and the voter file must change together: packed booths with
// marks at the old positions put every caller's marks on the wrong questions.
// PACK therefore replaces the pair as every replacement of it is made
// (common/board_files.h, docs/file-protocol.md): it holds the booth file's
// lock, then the voter file's, from the start to the end; it writes the
// packed booths as .QNW and the renumbered voters as .UTM, each a new file of
// its own, locked and flushed; then renames .QNW over the booth file (the
// commit) and .UTM over the voter file. No other program ever sees a booth
// file that PACK has not finished, and the old pair stays untouched until the
// commit. A run that stopped is settled by whichever program next holds the
// booth file: before the commit its leftovers are thrown away, after it the
// .UTM is put in place.
#pragma once

#include "maint/maint_command.h"
#include "tools/tool_console.h"

/// Runs PACK on the files named in `names` and returns a MaintExit code.
int pack_database(ToolConsole& console, const BoardFiles& names);
