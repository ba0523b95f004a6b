// DOOR32.SYS, which current BBS packages write. Line 2 may name a socket
// descriptor the door is to use; whether it does is decided when the line is
// opened (only an open socket other than 0, 1 and 2 counts).
#include "kit/drop_file_lines.h"
#include "kit/drop_file_readers.h"

namespace {
constexpr std::size_t lines_needed = 11;
}

bool read_door32_sys(const DropLines& lines, DropInfo& info) {
  if (lines.size() < lines_needed) return false;
  long comm_type, handle, baud, security, minutes, emulation, node;
  if (!drop_number(lines[0], comm_type) || !drop_number(lines[1], handle) ||
      !drop_number(lines[2], baud) || !drop_number(lines[7], security) ||
      !drop_number(lines[8], minutes) || !drop_number(lines[9], emulation) ||
      !drop_number(lines[10], node)) {
    return false;
  }
  const std::string real_name = drop_trim(lines[5]);
  const std::string alias = drop_trim(lines[6]);
  info.caller_name = real_name.empty() ? alias : real_name;
  if (info.caller_name.empty()) return false;
  info.kind = DropFileKind::door32_sys;
  info.door32_comm_type = static_cast<int>(comm_type);
  info.door32_handle = handle;
  info.baud = baud;
  info.caller_alias = alias;
  info.security = static_cast<int>(security);
  // WWIV writes seconds where the format has minutes.
  const bool seconds_writer = drop_upper(drop_trim(lines[3])).rfind("WWIV", 0) == 0;
  info.minutes_left = seconds_writer ? minutes / 60 : minutes;
  // 2 AVATAR, 3 RIP and 4 "max graphics" all include ANSI.
  info.ansi = emulation >= 1;
  info.avatar = emulation == 2;
  info.rip = emulation == 3;
  info.node = static_cast<int>(node);
  return true;
}
