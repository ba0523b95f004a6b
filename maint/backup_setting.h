// How many backups PACK, RESET and RESTORE keep: TALLY_BACKUPS in the environment,
// else the keyword KeepBackups in the door's configuration file
// "Tallybox.CFG" in the data directory, else 3. 0 keeps none. The door's
// keyword hook ignores keywords it does not know, so the line lives in the
// sysop's one configuration file without disturbing the door.
#pragma once

#include <optional>
#include <string>

constexpr int DefaultBackups = 3;

struct BackupSetting {
  int keep = DefaultBackups;
  std::string ignored;  // a value that was not a number from 0 to 99, with where it came from
};

/// The setting for the board whose booth file is `booth_name`: the
/// configuration file is looked for in that name's directory.
BackupSetting backup_setting(const std::string& booth_name);

/// The KeepBackups value of configuration-file text, with its rules: ";"
/// starts a comment, the keyword is matched without regard to case, a later
/// line replaces an earlier one. None when there is no such line.
std::optional<std::string> keep_backups_value(const std::string& text);
