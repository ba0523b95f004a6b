// Directory search with DOS wildcards, and the current drive and directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_status.h"

struct DosDirEntry {
  std::string name;   // the name as it is on disk
  std::int64_t size;  // bytes
};

/// Lists the ordinary files matching `dos_pattern` (a directory part, resolved
/// as dos_resolve_path does, and a wildcard name such as "*.*" or
/// "TLYMENU.A*"), sorted by name without regard to case. Directories, links to
/// directories and special files are left out. A missing directory gives an
/// empty list.
std::vector<DosDirEntry> dos_find_files(const std::string& dos_pattern);

/// The current directory as an absolute POSIX path ("" when unknown).
std::string dos_current_directory();

/// Changes the current directory (name resolved as above).
DosStatus dos_change_directory(const std::string& dos_name);

/// The current drive letter. There are no drives here: always 'C'.
char dos_current_drive();
