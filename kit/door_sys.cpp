// DOOR.SYS: the 31-line GAP layout, the 52-line one (WildCat writes its
// lines 32-52), and other layouts read by the same line numbers. Line 14 is
// the caller's password and is never read.
#include "kit/drop_file_lines.h"
#include "kit/drop_file_readers.h"

namespace {

constexpr std::size_t lines_needed = 21;  // through the page length
constexpr std::size_t short_form = 31;

const std::string& line(const DropLines& lines, int number) {
  return lines[static_cast<std::size_t>(number - 1)];
}

}  // namespace

int drop_com_port(std::string_view text) {
  std::string t = drop_upper(drop_trim(text));
  if (t.size() < 4 || t.compare(0, 3, "COM") != 0) return -2;
  std::string digits = t.substr(3);
  if (!digits.empty() && digits.back() == ':') digits.pop_back();
  long port;
  if (!drop_number(digits, port) || port < 0) return -2;
  return port == 0 ? -1 : static_cast<int>(port > 255 ? 255 : port - 1);
}

bool read_door_sys(const DropLines& lines, DropInfo& info) {
  if (lines.size() < lines_needed) return false;
  long baud, node, security, minutes, page_length;
  if (!drop_number(line(lines, 2), baud) || !drop_number(line(lines, 4), node) ||
      !drop_number(line(lines, 15), security) || !drop_number(line(lines, 19), minutes) ||
      !drop_number(line(lines, 21), page_length)) {
    return false;
  }
  std::string name = drop_trim(line(lines, 10));
  if (name.empty()) return false;

  const std::string first = drop_trim(line(lines, 1));
  const bool gap_first_line =
      first.size() >= 5 && drop_upper(first.substr(0, 3)) == "COM" && first[4] == ':';
  if (gap_first_line) {
    // Some writers pad the short form with empty lines: only text in lines
    // 32 to 36 shows the long form.
    bool long_form = false;
    for (std::size_t n = short_form + 1; n <= 36 && n <= lines.size(); ++n) {
      if (!drop_trim(lines[n - 1]).empty()) long_form = true;
    }
    info.kind = long_form ? DropFileKind::door_sys_wildcat : DropFileKind::door_sys_pcboard;
  } else {
    info.kind = DropFileKind::door_sys_other;
  }

  info.com_port = drop_com_port(first);
  info.baud = info.com_port == -1 ? 0 : baud;
  info.node = static_cast<int>(node);
  info.caller_name = name;
  info.location = drop_trim(line(lines, 11));
  info.security = static_cast<int>(security);
  info.minutes_left = minutes;
  const std::string graphics = drop_upper(drop_trim(line(lines, 20)));
  info.ansi = graphics == "GR" || graphics == "RIP";
  info.rip = graphics == "RIP";
  info.screen_length = static_cast<int>(page_length);
  if (lines.size() >= 35) info.sysop_name = drop_trim(line(lines, 35));
  if (lines.size() >= 36) info.caller_alias = drop_trim(line(lines, 36));
  return true;
}
