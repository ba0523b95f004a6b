/*
 * Opens the parent directory of the resolved name and calls fsync on it.
 */
#include "utils/dir_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_path.h"

bool sync_directory_of(const std::string& dos_name) {
  std::filesystem::path path(dos_resolve_path(dos_name));
  std::filesystem::path directory = path.parent_path();
  // A bare file name has no parent path.
  if (directory.empty()) directory = ".";
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}
