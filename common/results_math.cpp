/*
 * Turns vote counts into percentages and bar lengths that stay inside their columns, and a time
 * stamp into ctime-style text.
 */
#include "common/results_math.h"

#include <cstdio>

#include "platform/dos_env.h"

unsigned result_percent(std::int16_t votes, std::int16_t total_votes) {
  if (total_votes == 0) return 0;
  // Worked out in 32 bits, because 32767 * 100 does not fit in 16.
  const std::int32_t percent = static_cast<std::int32_t>(votes) * 100 / total_votes;
  if (percent < 0) return 0;
  if (percent > 100) return 100;
  return static_cast<unsigned>(percent);
}

int plain_bar_length(unsigned percent) {
  if (percent > 100) percent = 100;
  // Multiplies before dividing, so only the end result is truncated: 33 * 31 / 100 is 10.
  return static_cast<int>(percent * PlainBarWidth / 100);
}

int boxed_bar_length(std::int16_t votes, unsigned percent) {
  if (votes <= 0) return 0;
  if (percent > 100) percent = 100;
  return static_cast<int>(percent * BoxedBarWidth / 100);
}

void creation_time_text(std::uint32_t created, char out[32]) {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const DosDateTime t = dos_local_time(static_cast<std::time_t>(created));
  const int weekday = t.weekday >= 0 && t.weekday < 7 ? t.weekday : 0;
  // A month outside 1..12 shows as "Jan", which keeps the index inside the table.
  const int month = t.month >= 1 && t.month <= 12 ? t.month - 1 : 0;
  std::snprintf(out, 32, "%s %s %02d %02d:%02d:%02d %4d\n", days[weekday], months[month], t.day,
                t.hour, t.minute, t.second, t.year);
}
