// tallymaint's command line and its exit codes.
#pragma once

#include <string>
#include <vector>

#include "tools/board_names.h"

enum class MaintCommand { invalid, pack, reset, check, restore, list };

/// "PACK", "RESET", "CHECK", "RESTORE" or "LIST" in any letter case; anything else
/// is invalid.
MaintCommand parse_maint_command(const std::string& parameter);

/// RESTORE's command line: RESTORE [n] [filename], where n, digits only,
/// numbers the backup (1 the newest, the default) and anything else is the
/// file name. `number` is 0 when the digits name no backup (0, or above 99).
struct RestoreArguments {
  int number = 1;
  std::string file_name;
};

/// `args` as run_tallymaint receives them (args[1] is "RESTORE").
RestoreArguments restore_arguments(const std::vector<std::string>& args);

/// Exit codes of tallymaint. 0 is a completed run; the others keep the
/// numbers by which the outcomes have always been known where there is one.
enum MaintExit {
  maint_exit_completed = 0,
  maint_exit_booth_not_openable = 1,     // nothing was changed
  maint_exit_voter_not_openable = 2,     // see pack.h for what was changed
  maint_exit_temp_file_left = 3,         // a leftover name that is no ordinary file
  maint_exit_file_operation_failed = 4,  // a write, rename, create or delete failed
                                         // before the board was changed
  maint_exit_backup_not_usable = 5,      // RESTORE: no such backup, or not whole; nothing changed
  maint_exit_failed_after_change = 6,    // the new booth file is in place, then a rename,
                                         // flush or backup failed: the board was changed
  maint_exit_voter_not_removable = 9,    // RESET: counters reset, votes still recorded
  maint_exit_invalid_command = 11,
  maint_exit_no_data_directory = 12,  // TALLY names no usable directory: nothing was touched
};
