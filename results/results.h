// tallyresults: the results of every question of a board as a plain text
// file, an ANSI bulletin, JSON and an HTML page.
#pragma once

#include <string>
#include <vector>

#include "tools/tool_console.h"

/// Exit codes of tallyresults.
enum ResultsExit {
  results_exit_written = 0,       // every file asked for was written
  results_exit_unreadable = 1,    // the booth file is missing, held or unreadable
  results_exit_write_failed = 2,  // a file could not be written (the old one stays)
  results_exit_usage = 3,         // invalid command line; the usage text is shown
};

/// Runs the whole program on `args` (args[0] is the program's path). Reads
/// the booth file under the reader's share lock, never writes it, never
/// opens the voter file; each output file is replaced in one step.
/// SOURCE_DATE_EPOCH, when set, stands for the time of the run.
int run_tallyresults(ToolConsole& console, const std::vector<std::string>& args);
