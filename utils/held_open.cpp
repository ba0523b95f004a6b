/*
 * Opens a file that another program may hold, retrying with growing pauses until a time limit, and
 * words the reason when an open fails.
 */
#include "utils/held_open.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

int held_open_limit_seconds() {
  constexpr int standard = 20;
  const char* value = std::getenv("TALLY_OPEN_WAIT");
  if (value == nullptr || *value == '\0') return standard;
  char* end = nullptr;
  const long seconds = std::strtol(value, &end, 10);
  // The variable can only shorten the wait: 5 gives 5, while 0, 30 or 5s give the standard 20.
  if (*end != '\0' || seconds < 1 || seconds > standard) return standard;
  return static_cast<int>(seconds);
}

DosStatus open_held_file(const std::string& dos_name, const char* mode, DosFile& file) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(held_open_limit_seconds());
  std::chrono::microseconds wait{200};
  for (;;) {
    const DosStatus status = dos_open(dos_name, mode, file);
    // Only access_denied is worth a retry; the time is checked after the attempt, so the file is
    // tried at least once.
    if (status != DosStatus::access_denied || Clock::now() >= give_up) return status;
    std::this_thread::sleep_for(wait);
    // Doubling from 200 microseconds ends at 51.2 milliseconds.
    if (wait < std::chrono::milliseconds(50)) wait *= 2;
  }
}

std::string open_failure_reason(DosStatus status, int error_number) {
  switch (status) {
    case DosStatus::ok:
      return "";
    case DosStatus::not_found:
      return "there is no such file (check the name and the data directory)";
    case DosStatus::access_denied:
      return "held by another program (tallyedit, or a door node) for " +
             std::to_string(held_open_limit_seconds()) + " seconds; try again later";
    case DosStatus::io_error:
      break;
  }
  return error_number != 0 ? std::string(std::strerror(error_number)) : "an input/output error";
}
