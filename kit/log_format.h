// The door log's text: the call header and the time-stamped lines, with the
// CR LF line ends they have on disk.
#pragma once

#include <string>

#include "platform/dos_env.h"

/// "\r\n----------  Mon 05 Dec 94, <program>\r\n": an empty line, then the
/// header with the weekday, day, month and two-digit year.
std::string log_header_text(const DosDateTime& when, const std::string& program_name);

/// "> 21:05:03  <text>\r\n", or ">  9:05:03  <text>\r\n" before ten o'clock.
std::string log_line_text(const DosDateTime& when, const std::string& text);
