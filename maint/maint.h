// tallymaint: PACK, RESET, CHECK or RESTORE a database from the command line.
#pragma once

#include <string>
#include <vector>

#include "tools/tool_console.h"

/// Runs the whole program on `args` (args[0] is the program's path as the
/// system passed it) and returns its exit code (MaintExit, maint_command.h).
/// Works in the directory named by TALLY or tally and makes the start
/// directory current again at every end.
int run_tallymaint(ToolConsole& console, const std::vector<std::string>& args);

/// The banner: the product name in large letters, the rule with the version.
void write_maint_banner(ToolConsole& console);
