/*
 * Resolves only a name that exists; any other comes back unchanged.
 */
#include "tools/kept_name.h"

#include "platform/dos_file.h"
#include "platform/dos_path.h"

std::string kept_name(const std::string& dos_name) {
  return dos_file_exists(dos_name) ? dos_resolve_path(dos_name) : dos_name;
}
