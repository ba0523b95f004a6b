// CALLINFO.BBS (WildCat 2.x). Line 2 is a rate code, not a rate; line 7 is
// the password and is never read.
#include "kit/drop_file_lines.h"
#include "kit/drop_file_readers.h"

namespace {

constexpr std::size_t lines_needed = 6;  // through COLOR/MONO

// Rate codes: 1 300, 2 1200, 0 2400, 3 9600, 4 19200, 5 local, and the later
// 6 38400 and 7 "another rate".
long rate_of_code(long code) {
  switch (code) {
    case 0:
      return 2400;
    case 1:
      return 300;
    case 2:
      return 1200;
    case 3:
      return 9600;
    case 4:
      return 19200;
    case 5:
      return 0;
    case 6:
    default:
      return 38400;
  }
}

}  // namespace

bool read_callinfo_bbs(const DropLines& lines, DropInfo& info) {
  if (lines.size() < lines_needed) return false;
  long code, security, minutes;
  if (!drop_number(lines[1], code) || !drop_number(lines[3], security) ||
      !drop_number(lines[4], minutes)) {
    return false;
  }
  info.caller_name = drop_trim(lines[0]);
  if (info.caller_name.empty()) return false;
  info.kind = DropFileKind::callinfo_bbs;
  info.baud = rate_of_code(code);
  long speed;
  if (code == 7 && lines.size() >= 31 && drop_number(lines[30], speed)) info.baud = speed;
  info.location = drop_trim(lines[2]);
  info.security = static_cast<int>(security);
  info.minutes_left = minutes;
  info.ansi = drop_upper(drop_trim(lines[5])) == "COLOR";
  long page;
  if (lines.size() >= 23 && drop_number(lines[22], page))
    info.screen_length = static_cast<int>(page);
  if (lines.size() >= 28 && drop_upper(drop_trim(lines[27])) == "LOCAL") info.baud = 0;
  long node;
  if (lines.size() >= 35 && drop_number(lines[34], node)) info.node = static_cast<int>(node);
  return true;
}
