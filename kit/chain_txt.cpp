// CHAIN.TXT (WWIV). Line 16 holds seconds left, which WWIV writes with a
// fraction ("   2225.00").
#include "kit/drop_file_lines.h"
#include "kit/drop_file_readers.h"

namespace {
// The highest index read is 22, so this check must come before any line is touched.
constexpr std::size_t lines_needed = 23;  // through the sysop's name
}

bool read_chain_txt(const DropLines& lines, DropInfo& info) {
  if (lines.size() < lines_needed) return false;
  long screen_lines, security, ansi, remote, seconds;
  if (!drop_number(lines[9], screen_lines) || !drop_number(lines[10], security) ||
      !drop_number(lines[13], ansi) || !drop_number(lines[14], remote) ||
      !drop_number(lines[15], seconds, true)) {
    return false;
  }
  long baud = 0;
  const std::string baud_line = drop_upper(drop_trim(lines[19]));
  // "KB" leaves the rate at 0; other text must begin with a number, even when the remote flag
  // already marks the call as local.
  if (baud_line != "KB" && !drop_leading_number(baud_line, baud)) return false;

  const std::string alias = drop_trim(lines[1]);
  const std::string real_name = drop_trim(lines[2]);
  // The alias stands in for a blank real name; the file is refused only when both are blank.
  info.caller_name = real_name.empty() ? alias : real_name;
  if (info.caller_name.empty()) return false;
  info.kind = DropFileKind::chain_txt;
  info.caller_alias = alias;
  info.screen_length = static_cast<int>(screen_lines);
  info.security = static_cast<int>(security);
  info.ansi = ansi != 0;
  info.baud = remote == 0 ? 0 : baud;
  // Whole minutes, rounded down: 2700 seconds give 45, and 2225 give 37.
  info.minutes_left = seconds / 60;
  info.system_name = drop_trim(lines[21]);
  info.sysop_name = drop_trim(lines[22]);
  return true;
}
