// The value forms of configuration lines (and of the custom drop file's
// lines): numbers, hex, paging times, texts, colours, booleans and names.
// A malformed value never fails: it reads as the rule says (no digits: 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The first run of decimal digits, anything before it skipped (so there is
/// no sign); 0 without digits. Values past the range of long stop growing.
long config_number(std::string_view value);

/// Every run of decimal digits in order ("1:30:05" gives 1, 30, 5).
std::vector<long> config_numbers(std::string_view value);

/// Characters before the first decimal digit skipped, then hexadecimal
/// digits read.
long config_hex(std::string_view value);

/// Two times "H[:M[:S]]" (":", "." or "," between the parts) separated by
/// blanks: start and end in minutes after midnight; a missing part is 0.
void config_times(std::string_view value, int& start, int& end);

/// The value cut to `max_length` characters.
std::string config_text(std::string_view value, std::size_t max_length);

/// True when the first character after leading blanks is 1, T, Y or G.
bool config_boolean(std::string_view value);

/// Name case: all lower case, then the first letter and every letter after a
/// blank upper case; cut to `max_length`.
std::string config_name(std::string_view value, std::size_t max_length);
