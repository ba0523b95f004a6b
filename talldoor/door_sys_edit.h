// talldoor: appends a blank and a string to line 35 of a WildCat 3.xx
// DOOR.SYS (the line the door kit takes the sysop's name from).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_console.h"

/// Exit codes of talldoor.
enum DoorSysExit {
  door_sys_exit_completed = 0,
  door_sys_exit_not_found_or_not_creatable = 1,  // DOOR.SYS is as it was
  door_sys_exit_short_file = 2,                  // rewritten, but it had fewer than 52 lines
  door_sys_exit_usage = 3,                       // wrong number of arguments; nothing done
  door_sys_exit_temp_file_left = 4,              // the temporary name is taken; nothing done
};

constexpr int DoorSysLines = 52;
constexpr int DoorSysSysopLine = 35;

struct DoorSysNames {
  std::string door_sys;   // base + ".SYS"
  std::string temp_file;  // base + ".TMP", in the same directory
};

/// The names for the first argument: everything before the first "." of its
/// last path component (the whole argument when that has none).
DoorSysNames door_sys_names(const std::string& argument);

struct DoorSysEdit {
  std::string text;  // the new file's text, lines ending in "\n"
  int lines = 0;     // complete lines read (at most 52)
};

/// The new text for `old_text` (lines ending in "\n"): the first 52 lines,
/// with " " + `addition` behind line 35. A last line without a line end is
/// copied but not counted.
DoorSysEdit edit_door_sys(std::string_view old_text, std::string_view addition);

/// Runs the whole program on `args` (args[0] is the program's path) and
/// returns a DoorSysExit code.
int run_talldoor(ToolConsole& console, const std::vector<std::string>& args);
