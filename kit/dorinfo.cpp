// DORINFO1.DEF and DORINFOn.DEF (RBBS-PC, QuickBBS, RemoteAccess and most
// packages since). Line 13 is optional: several writers stop at 12.
#include <cctype>

#include "kit/drop_file_lines.h"
#include "kit/drop_file_readers.h"

namespace {

constexpr std::size_t lines_needed = 12;

std::string join_names(const std::string& first, const std::string& last) {
  std::string a = drop_trim(first), b = drop_trim(last);
  if (b.empty()) return a;
  if (a.empty()) return b;
  return a + " " + b;
}

}  // namespace

int dorinfo_node_of_name(const std::string& name) {
  std::string upper = drop_upper(name);
  if (upper.size() < 12 || upper.compare(0, 7, "DORINFO") != 0) return 0;
  if (upper.compare(upper.size() - 4, 4, ".DEF") != 0) return 0;
  std::string middle = upper.substr(7, upper.size() - 11);
  if (middle.size() == 1) {
    char c = middle[0];
    if (c >= '1' && c <= '9') return c - '0';
    if (c == '0') return 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 11;
    return 0;
  }
  long node;
  if (middle.size() <= 4 && drop_number(middle, node) && node > 0) return static_cast<int>(node);
  return 0;
}

bool read_dorinfo(const DropLines& lines, DropInfo& info) {
  if (lines.size() < lines_needed) return false;
  long baud, graphics, security, minutes;
  if (!drop_leading_number(lines[4], baud) || !drop_number(lines[9], graphics) ||
      !drop_number(lines[10], security) || !drop_number(lines[11], minutes)) {
    return false;
  }
  std::string name = join_names(lines[6], lines[7]);
  if (name.empty()) return false;

  info.kind = DropFileKind::dorinfo;
  info.system_name = drop_trim(lines[0]);
  info.sysop_name = join_names(lines[1], lines[2]);
  info.com_port = drop_com_port(lines[3]);
  info.baud = info.com_port == -1 ? 0 : baud;
  info.caller_name = name;
  info.location = drop_trim(lines[8]);
  // 1 and 2 both mean ANSI; 2 is AVATAR only on RemoteAccess-family systems,
  // and those write an EXITINFO.BBS with the call, which is then the file
  // read (it carries its own AVATAR flag).
  info.ansi = graphics >= 1;
  info.security = static_cast<int>(security);
  info.minutes_left = minutes;
  return true;
}
