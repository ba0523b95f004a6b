// Splitting the configuration file into keyword lines.
#include "kit/config_file.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::size_t line_piece = 256;
constexpr std::size_t keyword_length = 32;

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
  for (std::size_t i = at; i < keyword_end && keyword.size() < keyword_length; ++i) {
    keyword += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
  }
  std::size_t value_start = keyword_end;
  while (value_start < line.size() && blank(line[value_start])) ++value_start;
  std::size_t value_end = line.size();
  while (value_end > value_start && blank(line[value_end - 1])) --value_end;
  std::string value(line.substr(value_start, value_end - value_start));

  config_apply_keyword(reading, keyword, value);
  if (reading.hook) reading.hook(keyword.c_str(), value.c_str());

  // The line is applied as the rules say whatever it holds; one that is not
  // read as it was likely meant is named, so that a typo does not pass for
  // a setting.
  bool known = false;
  std::string what = config_value_problem(keyword, value, known);
  if (!known) {
    const char* door = reading.check ? reading.check(keyword.c_str(), value.c_str()) : nullptr;
    what = door == nullptr ? "unknown keyword; the line is ignored" : door;
  }
  if (!what.empty()) {
    const std::size_t shown_end = std::max(keyword_end, value_end);
    reading.problems.push_back(
        {reading.line_number, std::string(line.substr(at, shown_end - at)), what});
  }
}

void config_apply_text(ConfigReading& reading, std::string_view text) {
  if (std::size_t eof = text.find('\x1a'); eof != std::string_view::npos) {
    text = text.substr(0, eof);
  }
  std::size_t at = 0;
  reading.line_number = 0;
  while (at < text.size()) {
    ++reading.line_number;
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

OrdinaryRead config_read_file(const std::string& name, ConfigReading& reading, int& error) {
  // A configuration file is a few lines; a huge one is not read to its end.
  constexpr std::size_t most = 1u << 20;
  std::string text;
  OrdinaryRead result = read_ordinary_file(name, most, text, error);
  if (result != OrdinaryRead::read) {
    const std::size_t cut = name.find_last_of("\\:/");
    if (cut == std::string::npos) return result;
    int bare_error = 0;
    const OrdinaryRead bare = read_ordinary_file(name.substr(cut + 1), most, text, bare_error);
    // The name as given tells the sysop most, unless the bare name is there.
    if (bare == OrdinaryRead::missing) return result;
    result = bare;
    error = bare_error;
    if (result != OrdinaryRead::read) return result;
  }
  config_apply_text(reading, text);
  reading.custom.open = false;  // the custom drop file closes with the file
  return OrdinaryRead::read;
}
