#include "maint/backup_setting.h"

#include <cctype>
#include <optional>

#include "platform/dos_env.h"
#include "platform/ordinary_file.h"

namespace {

constexpr const char* EnvironmentName = "TALLY_BACKUPS";
constexpr const char* Keyword = "KEEPBACKUPS";
constexpr const char* ConfigName = "Tallybox.CFG";

// The carriage return counts as blank, so lines ending in CR LF give a value without it.
bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// A number written as one: digits only, 0 to 99. Anything else, a typo above
// all, must not turn the backups off the way a value without digits would
// read as 0.
std::optional<int> backup_count(const std::string& value) {
  // The limit on length keeps the result within 99: "07" gives 7, while "100" and "007" are
  // refused.
  if (value.empty() || value.size() > 2) return std::nullopt;
  int n = 0;
  for (char c : value) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string read_config(const std::string& booth_name) {
  const std::size_t cut = booth_name.find_last_of("\\/:");
  const std::string name =
      (cut == std::string::npos ? std::string() : booth_name.substr(0, cut + 1)) + ConfigName;
  std::string text;
  int error = 0;
  // A configuration file is a few lines; a huge one is not read to its end,
  // and a FIFO at its name is not waited on (the door names it).
  read_ordinary_file(name, 1u << 20, text, error);
  return text;
}

}  // namespace

std::optional<std::string> keep_backups_value(const std::string& text) {
  std::optional<std::string> value;
  std::size_t at = 0;
  // Ctrl-Z is the DOS end-of-text mark; anything after it is ignored.
  const std::size_t end_of_text = text.find('\x1a');
  const std::size_t size = end_of_text == std::string::npos ? text.size() : end_of_text;
  while (at < size) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos || end > size) end = size;
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // The explicit length of 2 puts the zero byte into the set; without it the string would end at
    // the semicolon.
    line = line.substr(0, line.find_first_of(std::string(";\0", 2)));
    std::size_t start = 0;
    while (start < line.size() && blank(line[start])) ++start;
    std::size_t keyword_end = start;
    while (keyword_end < line.size() && !blank(line[keyword_end])) ++keyword_end;
    std::string keyword = line.substr(start, keyword_end - start);
    for (char& c : keyword) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The whole word up to a blank must match, so "KeepBackups=5" is not taken.
    if (keyword != Keyword) continue;
    std::size_t value_start = keyword_end;
    while (value_start < line.size() && blank(line[value_start])) ++value_start;
    std::size_t value_end = line.size();
    while (value_end > value_start && blank(line[value_end - 1])) --value_end;
    // "KeepBackups  5 ; few" gives "5". The keyword alone gives an empty value, not none, and
    // backup_setting then reports it as ignored.
    value = line.substr(value_start, value_end - value_start);
  }
  return value;
}

BackupSetting backup_setting(const std::string& booth_name) {
  BackupSetting setting;
  std::string source = EnvironmentName;
  std::optional<std::string> value = dos_getenv(EnvironmentName);
  if (!value) {
    value = keep_backups_value(read_config(booth_name));
    source = std::string("KeepBackups in ") + ConfigName;
  }
  if (!value) return setting;
  if (std::optional<int> n = backup_count(*value)) {
    setting.keep = *n;
  } else {
    setting.ignored = source + " \"" + *value + "\"";
  }
  return setting;
}
