// The backup PACK and RESET keep of the pair before they change it, so that
// `tallymaint RESTORE` can put it back (restore.h).
//
// A backup is one file (backup_file.h), made as the pair's replacements are:
// written as BASE.BTM, a new file created exclusively, and flushed; then the
// older backups move up one number (B02 over B03, B01 over B02) and BASE.BTM
// is renamed to BASE.B01. A stop anywhere leaves every backup name holding a
// whole backup or nothing: a BASE.BTM left behind is only thrown away by the
// next run, and the newest complete backup is always under some number. A
// number missing after such a stop is filled by the next backup rather than
// letting an older one fall off the end.
#pragma once

#include "common/board_files.h"
#include "tools/console.h"
#include "maint/maint_command.h"
#include "maint/pair_open.h"

/// Keeps a backup of the held pair (taking the voter file's lock when it is
/// not held yet), as many as the backup setting says (backup_setting.h).
/// Only while holding the booth file with the leftovers settled, and before
/// anything is changed. Returns maint_exit_completed, or the exit code after
/// the message: then nothing was changed and the caller stops.
int keep_backup(Console& console, const MaintNames& names, const BoardFiles& files, HeldPair& pair);
