// Environment variables and the local clock, as the programs ask DOS for them.
#pragma once

#include <ctime>
#include <optional>
#include <string>

/// The value of an environment variable, or nothing when it is not set.
/// Names are matched exactly (Linux environments are case-sensitive, so the
/// programs that look up "TALLY" also look up "tally" themselves).
std::optional<std::string> dos_getenv(const std::string& name);

struct DosDateTime {
  int year, month, day;      // 1980..., 1..12, 1..31
  int hour, minute, second;  // local time
  int weekday;               // 0 = Sunday
};

/// Seconds since 1970-01-01 00:00:00 UTC.
std::time_t dos_time_now();

/// Local date and time for a moment (default: now).
DosDateTime dos_local_time(std::time_t moment);
DosDateTime dos_local_time_now();
