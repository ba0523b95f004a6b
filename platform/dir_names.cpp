#include "platform/dir_names.h"

#include <dirent.h>

#include <cerrno>

bool dir_names(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  DIR* stream = opendir(dir.empty() ? "." : dir.c_str());
  if (stream == nullptr) return false;
  errno = 0;
  while (const dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    errno = 0;
  }
  // readdir says nothing else of a failure: a list cut short is no list.
  const bool whole = errno == 0;
  closedir(stream);
  if (!whole) names.clear();
  return whole;
}
