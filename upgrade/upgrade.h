// tallyupgrade: converts a version 1.xx booth file ("TALLYBOX.BBS", one
// 39204-byte block of at most 20 questions) into a booth file of BoothRecords.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "common/booth_record.h"
#include "common/v1_booth_file.h"
#include "tools/tool_console.h"

/// Exit codes of tallyupgrade.
enum UpgradeExit {
  upgrade_exit_completed = 0,
  upgrade_exit_source_missing = 1,        // no target was created or changed
  upgrade_exit_target_not_creatable = 2,  // nothing was written
  upgrade_exit_write_failed = 3,          // nothing was put in place
  upgrade_exit_target_exists = 4,         // a booth file of that name is there: left alone
};

struct UpgradeNames {
  std::string source;  // base + ".BBS"
  std::string target;  // base + ".QST"
};

/// The names for an optional argument: its leading characters up to the first
/// "." (or its end), at most 8, taken literally (a directory in front counts
/// towards the 8). Empty gives TALLYBOX.BBS and TALLYBOX.QST.
UpgradeNames upgrade_names(const std::string& argument);

/// The new record for question `index` of the old block: its text, at most 15
/// of its answers each cut to 29 characters, its creator, counters at 0,
/// callers allowed to add answers, created at `now`.
BoothRecord convert_question(const V1BoothFile& old_file, int index, std::time_t now);

/// Runs the whole program on `args` (args[0] is the program's path) in the
/// current directory and returns an UpgradeExit code.
int run_tallyupgrade(ToolConsole& console, const std::vector<std::string>& args);
