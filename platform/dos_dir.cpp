/*
 * Searches one directory for ordinary files by DOS wildcard, and reads or changes the current
 * directory. A search splits its pattern, resolves only the directory part, filters the entries by
 * name and then by type, and sorts what is left. The current directory belongs to the whole
 * process, so changing it also moves later searches that name no directory.
 */
#include "platform/dos_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/dos_path.h"

namespace {

std::string folded(const std::string& name) {
  std::string out = name;
  // tolower is undefined for negative values, which bytes above 0x7F have where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Without regard to case; names that differ only in case keep a fixed order.
bool less_ignoring_case(const DosDirEntry& a, const DosDirEntry& b) {
  std::string x = folded(a.name), y = folded(b.name);
  return x != y ? x < y : a.name < b.name;
}

}  // namespace

std::vector<DosDirEntry> dos_find_files(const std::string& dos_pattern) {
  // The separator stays with the directory: "C:\VOTE\*.QST" splits into "C:\VOTE\" and "*.QST",
  // and "C:*.QST" into "C:" and "*.QST".
  std::size_t split = dos_pattern.find_last_of("\\/:");
  std::string dir_part = split == std::string::npos ? "" : dos_pattern.substr(0, split + 1);
  std::string wildcard = split == std::string::npos ? dos_pattern : dos_pattern.substr(split + 1);
  // "C:\VOTE\" lists the whole directory, as DIR does.
  if (wildcard.empty()) wildcard = "*.*";
  std::string dir = dir_part.empty() ? "." : dos_resolve_path(dir_part);

  std::vector<DosDirEntry> found;
  DIR* stream = opendir(dir.c_str());
  if (stream == nullptr) return found;
  while (const dirent* entry = readdir(stream)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || !dos_wildcard_match(wildcard, name)) continue;
    // stat, not lstat: a link to an ordinary file is an ordinary file here.
    struct stat info;
    std::string path = dir == "/" ? "/" + name : dir + "/" + name;
    // A link that leads nowhere, or a file removed since readdir returned it, fails stat and is
    // skipped.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    found.push_back(DosDirEntry{name, static_cast<std::int64_t>(info.st_size)});
  }
  closedir(stream);
  std::sort(found.begin(), found.end(), less_ignoring_case);
  return found;
}

std::string dos_current_directory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return buffer;
    }
    // ERANGE means the path did not fit, so the buffer doubles (256, 512, ...) and getcwd runs
    // again; other errors end the loop.
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
}

DosStatus dos_change_directory(const std::string& dos_name) {
  std::string path = dos_resolve_path(dos_name);
  if (path.empty()) return DosStatus::not_found;
  if (chdir(path.c_str()) != 0) return dos_status_from_errno(errno);
  return DosStatus::ok;
}

char dos_current_drive() {
  return 'C';
}
