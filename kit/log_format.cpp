/*
 * Builds the log's header and line texts from a given time, touching neither file nor clock.
 */
#include "kit/log_format.h"

#include <cstdio>

namespace {
const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

std::string log_header_text(const DosDateTime& when, const std::string& program_name) {
  char text[128];
  // A weekday or month out of range falls back to the first name, so the tables are never read
  // past their ends.
  const int weekday = when.weekday >= 0 && when.weekday < 7 ? when.weekday : 0;
  const int month = when.month >= 1 && when.month <= 12 ? when.month - 1 : 0;
  std::snprintf(text, sizeof text, "\r\n----------  %s %02d %s %02d, ", weekdays[weekday], when.day,
                months[month], when.year % 100);
  return text + program_name + "\r\n";
}

std::string log_line_text(const DosDateTime& when, const std::string& text) {
  // Width 3 includes the separating blank: 9 gives two blanks and the digit, 21 gives one.
  char stamp[32];
  // Both forms put the hour right-aligned in two columns.
  std::snprintf(stamp, sizeof stamp, ">%*d:%02d:%02d  ", 3, when.hour, when.minute, when.second);
  return stamp + text + "\r\n";
}
