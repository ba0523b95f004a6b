/*
 * Splits a drop file's text into lines and parses single lines for the readers. Splitting comes
 * first and keeps empty lines, because fields are found by position. The number functions trim
 * their input themselves and leave the caller's value untouched when they return false.
 */
#include "kit/drop_file_lines.h"

#include <cctype>

namespace {
constexpr long number_limit = 2000000000L;
bool is_space(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
  // letters at the ends of names would be trimmed as blanks.
  return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

std::vector<std::string> drop_file_split_lines(std::string_view bytes) {
  if (std::size_t eof = bytes.find('\x1a'); eof != std::string_view::npos) {
    bytes = bytes.substr(0, eof);
  }
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // Skips the LF of a CR LF pair, which would otherwise count as an extra empty line and shift
      // every later field.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Keeps a last line that has no line end.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string drop_trim(std::string_view text) {
  std::size_t from = 0, to = text.size();
  while (from < to && is_space(text[from])) ++from;
  while (to > from && is_space(text[to - 1])) --to;
  return std::string(text.substr(from, to - from));
}

bool drop_number(std::string_view text, long& value, bool allow_fraction) {
  std::string t = drop_trim(text);
  std::size_t at = 0;
  bool negative = false;
  if (at < t.size() && (t[at] == '-' || t[at] == '+')) negative = t[at++] == '-';
  if (at >= t.size() || !std::isdigit(static_cast<unsigned char>(t[at]))) return false;
  long number = 0;
  while (at < t.size() && std::isdigit(static_cast<unsigned char>(t[at]))) {
    // Digits past the limit are still consumed, so an overlong number ends up clamped instead of
    // refused.
    if (number < number_limit) number = number * 10 + (t[at] - '0');
    ++at;
  }
  if (number > number_limit) number = number_limit;
  if (allow_fraction && at < t.size() && t[at] == '.') {
    ++at;
    while (at < t.size() && std::isdigit(static_cast<unsigned char>(t[at]))) ++at;
  }
  if (at != t.size()) return false;
  value = negative ? -number : number;
  return true;
}

bool drop_leading_number(std::string_view text, long& value) {
  std::string t = drop_trim(text);
  std::size_t end = 0;
  while (end < t.size() && std::isdigit(static_cast<unsigned char>(t[end]))) ++end;
  // A sign is not a digit, so "-5 BAUD" is refused here although drop_number accepts "-5".
  if (end == 0) return false;
  return drop_number(std::string_view(t).substr(0, end), value);
}

std::string drop_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string drop_cut(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, limit));
}
