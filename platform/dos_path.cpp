#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <string_view>
#include <vector>

namespace {

// DOS names are ASCII-case-insensitive; bytes from 0x80 up are compared as
// they are (their upper-case forms depend on the code page).
char fold(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of `dir` that `component` names without regard to case, or ""
// when there is none. Of several entries differing only in case, the
// smallest in byte order wins, so the answer does not depend on the order
// in which the directory happens to list them.
std::string find_ignoring_case(const std::string& dir, const std::string& component) {
  DIR* stream = opendir(dir.empty() ? "." : dir.c_str());
  if (stream == nullptr) return "";
  std::string found;
  while (const dirent* entry = readdir(stream)) {
    std::string_view name = entry->d_name;
    if (same_ignoring_case(name, component) && (found.empty() || name < found)) {
      found = name;
    }
  }
  closedir(stream);
  return found;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

std::string dos_resolve_path(const std::string& dos_name) {
  if (dos_name.empty()) return "";
  std::string_view rest = dos_name;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    rest.remove_prefix(2);
  }
  const bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');

  std::vector<std::string> components;
  std::string current;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) components.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) components.push_back(current);

  std::string path = absolute ? "/" : "";
  if (components.empty()) return absolute ? path : ".";

  // Once a component is missing, nothing below it can exist: the rest keeps
  // the program's spelling without looking.
  bool searching = true;
  for (const std::string& component : components) {
    std::string next = join(path, component);
    if (searching && component != "." && component != ".." && !exists(next)) {
      std::string on_disk = find_ignoring_case(path, component);
      if (on_disk.empty()) {
        searching = false;
      } else {
        next = join(path, on_disk);
      }
    }
    path = next;
  }
  return path;
}

namespace {

// Matches one part of a name (the base or the extension) against one part of
// a pattern. "*" matches any run, "?" any one character; as with the DOS
// blank-padded names, a "?" past the end of the name matches nothing.
bool match_part(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
  return p == pattern.size();
}

struct NameParts {
  std::string_view base, extension;
  bool has_dot;
};

// A name's extension is what follows its last dot, as DOS's 8.3 names have
// at most one.
NameParts split(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}, false};
  return {name.substr(0, dot), name.substr(dot + 1), true};
}

}  // namespace

bool dos_wildcard_match(const std::string& pattern, const std::string& name) {
  // A lone "*" lists everything, as DIR * does.
  if (pattern == "*") return true;
  NameParts want = split(pattern);
  NameParts have = split(name);
  // A pattern without a dot asks for names without an extension ("NAME"
  // finds NAME and not NAME.BAK); its empty extension still matches one made
  // of wildcards only, such as the "*" of "NAME.*".
  if (!want.has_dot) return match_part(want.base, have.base) && have.extension.empty();
  return match_part(want.base, have.base) && match_part(want.extension, have.extension);
}
