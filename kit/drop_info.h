// What a drop file says about the caller, in one record, whichever file it
// came from. Readers fill only what their file carries; the rest keeps the
// defaults below. Passwords are never read into it.
#pragma once

#include <cstdint>
#include <string>

#include "kit/kit.h"

struct DropInfo {
  DropFileKind kind = DropFileKind::none;
  std::string caller_name;
  std::string caller_alias;
  std::string location;
  std::string sysop_name;  // "" when the file has none
  std::string system_name;
  int security = 0;
  int node = 0;  // 0 when the file has none
  bool ansi = false, avatar = false, rip = false;
  bool screen_clearing = true;
  int screen_length = 24;
  long baud = 0;  // 0: local
  long minutes_left = 0;
  int com_port = -1;  // 0-based, -1 unknown
  int door32_comm_type = -1;
  long door32_handle = -1;
};
