// The names of a database's files, from the file-name argument a sysop's
// tool is given.
#pragma once

#include <string>

/// The files of one database, relative to the data directory.
struct MaintNames {
  std::string booth_file;       // base + ".QST"
  std::string voter_file;       // base + ".USR"
  std::string temp_file;        // base + ".QNW": the new booth file while the pair is replaced
  std::string voter_temp_file;  // base + ".UTM": PACK's renumbered voter file
};

/// The names for an optional file-name argument: the argument without the
/// extension of its last name (from its first "."), directories kept whole,
/// never cut. Empty gives the TALLYBOX files.
MaintNames maint_names(const std::string& file_name_argument);
