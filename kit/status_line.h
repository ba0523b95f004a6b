// The local status line: the last row of the sysop's terminal in local mode,
// showing the caller, the time left and the sysop's keys, in one of four
// looks (personalities).
#pragma once

#include <string>

struct StatusFacts {
  std::string caller_name;
  int minutes_left = 0;
  int node = 1;
  int security = 0;
  int page_mode = 2;
};

/// The personality's number for a name (case ignored), or -1.
int status_personality_index(const char* name);

/// The row's text (CP437, exactly `columns` - 1 characters, so that writing it
/// never scrolls) and the attribute it is drawn in.
std::string status_line_text(int personality, const StatusFacts& facts, int columns);
unsigned char status_line_attribute(int personality);
