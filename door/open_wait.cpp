/*
 * Turns the setting's text into a bounded number of seconds.
 */
#include "door/open_wait.h"

#include <cstdlib>

#include "door/shared_open.h"

int open_wait_seconds(const char* value) {
  if (value == nullptr || *value == '\0') return SharedOpenLimitSeconds;
  char* end = nullptr;
  const long seconds = std::strtol(value, &end, 10);
  // Overflow needs no errno check: strtol then returns LONG_MAX or LONG_MIN, both out of range.
  if (*end != '\0' || seconds < 1 || seconds > SharedOpenLimitSeconds) {
    return SharedOpenLimitSeconds;
  }
  return static_cast<int>(seconds);
}
