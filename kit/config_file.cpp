// Splitting the configuration file into keyword lines.
#include "kit/config_file.h"

#include <cctype>

#include "platform/dos_file.h"

namespace {

constexpr std::size_t line_piece = 256;

bool blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

void config_apply_keyword(ConfigReading& reading, const std::string& keyword,
                          const std::string& value);

void config_apply_line(ConfigReading& reading, std::string_view line) {
  // A NUL ends the line as it ends a C string: the rest could not reach the
  // door's hook anyway.
  if (std::size_t nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
  if (std::size_t comment = line.find(';'); comment != std::string_view::npos) {
    line = line.substr(0, comment);
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  std::size_t at = 0;
  while (at < line.size() && blank(line[at])) ++at;
  if (at >= line.size()) return;

  std::size_t keyword_end = at;
  while (keyword_end < line.size() && !blank(line[keyword_end])) ++keyword_end;
  std::string keyword;
  for (std::size_t i = at; i < keyword_end && keyword.size() < ConfigKeywordMax; ++i) {
    keyword += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
  }
  std::size_t value_start = keyword_end;
  while (value_start < line.size() && blank(line[value_start])) ++value_start;
  std::size_t value_end = line.size();
  while (value_end > value_start && blank(line[value_end - 1])) --value_end;
  std::string value(line.substr(value_start, value_end - value_start));

  config_apply_keyword(reading, keyword, value);
  if (reading.hook) reading.hook(keyword.c_str(), value.c_str());
}

void config_apply_text(ConfigReading& reading, std::string_view text) {
  if (std::size_t eof = text.find('\x1a'); eof != std::string_view::npos) {
    text = text.substr(0, eof);
  }
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    std::size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(at, stop - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A long line is read in pieces, each taken as a line of its own.
    for (std::size_t piece = 0; piece < line.size(); piece += line_piece) {
      config_apply_line(reading, line.substr(piece, line_piece));
    }
    at = stop + 1;
  }
}

bool config_read_file(const std::string& name, ConfigReading& reading) {
  DosFile file;
  DosStatus status = dos_open(name, "rb", file, false);
  if (status != DosStatus::ok) {
    std::size_t cut = name.find_last_of("\\:/");
    if (cut == std::string::npos) return false;
    if (dos_open(name.substr(cut + 1), "rb", file, false) != DosStatus::ok) return false;
  }
  std::string text;
  char buffer[4096];
  while (true) {
    std::size_t n = dos_read(file, buffer, sizeof buffer);
    text.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  dos_close(file);
  config_apply_text(reading, text);
  reading.custom.open = false;  // the custom drop file closes with the file
  return true;
}
