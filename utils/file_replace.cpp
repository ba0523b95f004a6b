/*
 * Resolves both DOS names to paths and renames; rename works only within one file system.
 */
#include "utils/file_replace.h"

#include <cstdio>

#include "platform/dos_path.h"

bool replace_file(const std::string& from_dos_name, const std::string& to_dos_name) {
  std::string from = dos_resolve_path(from_dos_name);
  std::string to = dos_resolve_path(to_dos_name);
  return std::rename(from.c_str(), to.c_str()) == 0;
}
