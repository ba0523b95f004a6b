#include "platform/dos_env.h"

#include <cstdlib>

std::optional<std::string> dos_getenv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::time_t dos_time_now() {
  return std::time(nullptr);
}

DosDateTime dos_local_time(std::time_t moment) {
  std::tm parts{};
  if (localtime_r(&moment, &parts) == nullptr) {
    // Only a moment beyond the year range of struct tm fails; show the epoch
    // rather than garbage.
    return DosDateTime{1970, 1, 1, 0, 0, 0, 4};
  }
  return DosDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                     parts.tm_min,         parts.tm_sec,     parts.tm_wday};
}

DosDateTime dos_local_time_now() {
  return dos_local_time(dos_time_now());
}
