/*
 * Turns the text after a keyword into numbers, minutes, flags and names without ever reporting an
 * error. The number readers skip to the first decimal digit and build the value through add_digit,
 * which stops at LONG_MAX. config_times splits its text into two tokens and leaves each to
 * time_of.
 */
#include "kit/config_values.h"

#include <cctype>
#include <climits>

#include "kit/colour_description.h"

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Tests before multiplying, because signed overflow is undefined. Once the value is LONG_MAX,
// further digits leave it there.
long add_digit(long value, int digit, int base) {
  if (value > (LONG_MAX - digit) / base) return LONG_MAX;
  return value * base + digit;
}

int hex_digit(char c) {
  if (is_digit(c)) return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Minutes after midnight of one "H:M" token.
int time_of(std::string_view token) {
  // Hours, minutes and seconds; the seconds are read so that they do not run into the minutes,
  // then ignored.
  long parts[3] = {0, 0, 0};
  int part = 0;
  for (char c : token) {
    if (is_digit(c)) {
      parts[part] = add_digit(parts[part], c - '0', 10);
    } else if ((c == ':' || c == '.' || c == ',') && part < 2) {
      ++part;
    }
  }
  // Nonsense such as 99999:99 stays a large number, never an overflow.
  const long hours = parts[0] > 100000 ? 100000 : parts[0];
  // "22:30" gives 22 * 60 + 30 = 1350. With both parts capped at 100000 the sum fits even a 32-bit
  // long.
  const long minutes = hours * 60 + (parts[1] > 100000 ? 100000 : parts[1]);
  return minutes > 100000 ? 100000 : static_cast<int>(minutes);
}

}  // namespace

long config_number(std::string_view value) {
  std::size_t at = 0;
  while (at < value.size() && !is_digit(value[at])) ++at;
  long number = 0;
  while (at < value.size() && is_digit(value[at]))
    number = add_digit(number, value[at++] - '0', 10);
  return number;
}

std::vector<long> config_numbers(std::string_view value) {
  std::vector<long> numbers;
  std::size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && !is_digit(value[at])) ++at;
    if (at >= value.size()) break;
    long number = 0;
    while (at < value.size() && is_digit(value[at]))
      number = add_digit(number, value[at++] - '0', 10);
    numbers.push_back(number);
  }
  return numbers;
}

long config_hex(std::string_view value) {
  std::size_t at = 0;
  while (at < value.size() && !is_digit(value[at])) ++at;
  long number = 0;
  for (; at < value.size() && hex_digit(value[at]) >= 0; ++at) {
    number = add_digit(number, hex_digit(value[at]), 16);
  }
  return number;
}

void config_times(std::string_view value, int& start, int& end) {
  std::string_view tokens[2];
  int count = 0;
  std::size_t at = 0;
  while (at < value.size() && count < 2) {
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    std::size_t from = at;
    while (at < value.size() && value[at] != ' ' && value[at] != '\t') ++at;
    if (at > from) tokens[count++] = value.substr(from, at - from);
  }
  // A missing token is an empty view, for which time_of returns 0: "10:00" alone gives 600 and 0.
  start = time_of(tokens[0]);
  end = time_of(tokens[1]);
}

std::string config_text(std::string_view value, std::size_t max_length) {
  return std::string(value.substr(0, max_length));
}

bool config_boolean(std::string_view value) {
  std::size_t at = 0;
  while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
  if (at >= value.size()) return false;
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(value[at])));
  return c == '1' || c == 'T' || c == 'Y' || c == 'G';
}

std::string config_name(std::string_view value, std::size_t max_length) {
  std::string name(value.substr(0, max_length));
  bool word_start = true;
  for (char& c : name) {
    // toupper and tolower need a value in the range of unsigned char; a negative char would be
    // undefined behaviour.
    unsigned char u = static_cast<unsigned char>(c);
    c = static_cast<char>(word_start ? std::toupper(u) : std::tolower(u));
    // Only a space starts a new word, so a letter after a hyphen or a tab becomes lower case.
    word_start = c == ' ';
  }
  return name;
}
