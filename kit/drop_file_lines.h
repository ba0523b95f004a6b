// Helpers shared by the text drop-file readers. Writers end lines with CR LF,
// LF or a mix; numbers must be numbers (a reader that finds garbage where a
// number belongs refuses the whole file).
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The file's lines without their ends (CR LF, LF, or CR alone); a ^Z ends
/// the text.
std::vector<std::string> drop_file_split_lines(std::string_view bytes);

/// The text without blanks, tabs or control characters at either end.
std::string drop_trim(std::string_view text);

/// A whole-line decimal number: blanks around it, an optional sign, digits,
/// and with `allow_fraction` a "." and more digits (dropped). False for
/// anything else. Values are clamped to +-2,000,000,000.
bool drop_number(std::string_view text, long& value, bool allow_fraction = false);

/// The leading number of a text such as "2400 BAUD,N,8,1". False without
/// digits at the start.
bool drop_leading_number(std::string_view text, long& value);

/// Upper-case copy (ASCII letters only).
std::string drop_upper(std::string_view text);

/// A text cut to at most `limit` bytes.
std::string drop_cut(std::string_view text, std::size_t limit);
