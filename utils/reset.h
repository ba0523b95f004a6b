// RESET: every vote counter of every booth back to 0, and the voter file
// removed, so that no caller has a recorded vote any more.
#pragma once

#include "utils/console.h"
#include "utils/maint_names.h"

/// Runs RESET on the files named in `names` and returns a MaintExit code.
/// A temporary file left by an interrupted PACK stops it before anything is
/// changed: the booth file may then be incomplete, and PACK rebuilds it.
/// The voter file is removed only once every counter is written, so that a
/// failed write never lets callers vote again on counts that were kept.
int reset_database(Console& console, const MaintNames& names);
