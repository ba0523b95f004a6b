/*
 * Turns the door's arguments into a CommandLine in one pass. Each argument is upper-cased for
 * matching, tried against the whole words and then against the single letters, while the original
 * is kept for paths as typed. A repeated option generally overrides the earlier one.
 */
#include "door/command_line.h"

#include <climits>

namespace {

std::string upper_case(std::string text) {
  // DOS upper-cases only the ASCII letters; CP437 letters stay as typed.
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Ignores the first character, which the caller has already checked to be "-" or "/".
bool is_switch(const std::string& arg, const char* word) {
  return arg.size() > 1 && arg.substr(1) == word;
}

// An optional sign, then at least one digit; the value saturates instead of
// wrapping, so that a huge number can never come out as somebody's level.
std::optional<long> read_level(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  long value = 0;
  // Stops at the first character that is no digit, so "50X" reads as 50.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Tested before multiplying, so the product cannot overflow; once at LONG_MAX, the value stays
    // there.
    value = value > (LONG_MAX - digit) / 10 ? LONG_MAX : value * 10 + digit;
  }
  return negative ? -value : value;
}

}  // namespace

std::string cut_text(std::string text, std::size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

CommandLine read_command_line(const std::vector<std::string>& args,
                              const std::function<std::string()>& ask_local_name) {
  CommandLine line;
  for (const std::string& original : args) {
    const std::string arg = upper_case(original);
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) continue;
    // Whole words go first: otherwise -DEL would be read as -D with the directory "EL".
    if (is_switch(arg, "NOPAGE")) {
      line.no_page = true;
    } else if (is_switch(arg, "NOHANG")) {
      line.no_hangup = true;
    } else if (is_switch(arg, "NOQUE")) {
      line.no_add = true;
    } else if (is_switch(arg, "DEL")) {
      line.delete_locked = false;
    } else if (is_switch(arg, "LOCAL")) {
      line.force_local = true;
      line.local_name = cut_text(ask_local_name ? ask_local_name() : std::string(), MaxLocalName);
    } else if (arg.size() > 5 && arg.compare(1, 4, "LINE") == 0) {
      // An unknown kind leaves the earlier choice in place.
      if (auto choice = line_choice_from_word(arg.substr(5))) line.line = *choice;
    } else if (arg.size() >= 2) {
      const std::string rest = arg.substr(2);
      // Only ASCII letters change case, so the typed text lines up.
      const std::string typed = original.substr(2);
      switch (arg[1]) {
        case 'S':
          if (!rest.empty()) {
            line.drop_file_dir = rest;
            line.drop_file_dir_as_typed = typed;
          }
          break;
        case 'P':
          line.secondary_database = true;
          // "-PBOOTHDATA.X" loses ".X" and is then cut to "BOOTHDAT". A bare -P still sets the
          // flag, with an empty name.
          line.database_name = cut_text(rest.substr(0, rest.find('.')), MaxDatabaseName);
          break;
        case 'D':
          if (!rest.empty()) {
            line.data_dir = rest;
            line.data_dir_as_typed = typed;
          }
          break;
        case 'C':
          // Text without a leading number keeps any level read before.
          if (auto level = read_level(rest)) line.manager_level = level;
          break;
        default:
          break;
      }
    }
  }
  return line;
}
