// SFDOORS.DAT (Spitfire). Line 3 is the password and is never read; the node
// is on line 24, which short files lack.
#include "kit/drop_file_lines.h"
#include "kit/drop_file_readers.h"

namespace {
constexpr std::size_t lines_needed = 11;  // through the security level
}

bool read_sfdoors_dat(const DropLines& lines, DropInfo& info) {
  if (lines.size() < lines_needed) return false;
  long baud, port, minutes, security;
  if (!drop_number(lines[4], baud) || !drop_number(lines[5], port) ||
      !drop_number(lines[6], minutes) || !drop_number(lines[10], security)) {
    return false;
  }
  const std::string ansi = drop_upper(drop_trim(lines[9]));
  if (ansi != "TRUE" && ansi != "FALSE") return false;
  info.caller_name = drop_trim(lines[1]);
  if (info.caller_name.empty()) return false;
  info.kind = DropFileKind::sfdoors_dat;
  info.baud = baud;
  info.com_port = port > 0 ? static_cast<int>(port > 255 ? 255 : port) - 1 : -1;
  info.minutes_left = minutes;
  info.ansi = ansi == "TRUE";
  info.security = static_cast<int>(security);
  long node;
  if (lines.size() >= 24 && drop_number(lines[23], node)) info.node = static_cast<int>(node);
  if (lines.size() >= 32) info.location = drop_trim(lines[31]);
  return true;
}
