// The names of a database's files, from the file-name argument a sysop's
// tool is given.
#pragma once

#include <string>

#include "common/board_files.h"

/// The files for an optional file-name argument, named as the sysop gave
/// them (not followed through links: board_files() does that): the argument
/// without the extension of its last name (from its first "."), directories
/// kept whole, never cut, with each file's extension. Empty gives the
/// TALLYBOX files.
BoardFiles board_names(const std::string& file_name_argument);
