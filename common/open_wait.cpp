/*
 * Opens a file that another program may hold, trying again until it is free or the time limit has
 * passed. The caller's OpenWait supplies the limit and optional hooks for the clock, pauses, steps
 * and notice; sleeps and the monotonic clock stand in for missing ones, except that a missing
 * notice is skipped. Tools get their limit from the environment, read anew for each OpenWait.
 */
#include "common/open_wait.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace {

std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int open_wait_limit_seconds() {
  const char* value = std::getenv("TALLY_OPEN_WAIT");
  if (value == nullptr || *value == '\0') return OpenWaitStandardSeconds;
  char* end = nullptr;
  const long seconds = std::strtol(value, &end, 10);
  // Trailing text such as "3s" leaves `end` short of the NUL, and a number too large for long
  // comes back as its limit, above 20. Both give the standard wait.
  if (*end != '\0' || seconds < 1 || seconds > OpenWaitStandardSeconds) {
    return OpenWaitStandardSeconds;
  }
  return static_cast<int>(seconds);
}

OpenWait tool_open_wait(std::function<void()> notice) {
  OpenWait wait;
  wait.limit_seconds = open_wait_limit_seconds();
  wait.notice = std::move(notice);
  return wait;
}

DosStatus open_waiting(const std::string& name, const char* mode, DosFile& file,
                       const OpenWait& wait) {
  // The limit is elapsed time, not a number of tries. A whole-second clock
  // is read in milliseconds; its notice waits for two ticks, at least one
  // whole second.
  const auto now_ms = [&wait] {
    return wait.now ? static_cast<std::int64_t>(wait.now()) * 1000 : steady_ms();
  };
  const std::int64_t notice_ms = wait.now ? 2000 : 1000;
  const std::int64_t start = now_ms();
  std::chrono::microseconds pause = OpenWaitFirstPause;
  std::chrono::milliseconds sleep{1};
  bool told = false;
  for (int tries = 0;; ++tries) {
    const DosStatus status = dos_open(name, mode, file);
    if (status != DosStatus::access_denied) return status;
    // Measured after the try, so even a limit of 0 gets one attempt, and every pause is followed
    // by another.
    const std::int64_t waited = now_ms() - start;
    if (waited >= static_cast<std::int64_t>(wait.limit_seconds) * 1000) return status;
    if (!told && wait.notice && waited >= notice_ms) {
      told = true;
      wait.notice();
    }
    if (tries < OpenWaitShortTries) {
      if (wait.pause) {
        wait.pause(pause);
      } else {
        std::this_thread::sleep_for(pause);
      }
      pause = std::min(pause * 2, OpenWaitLongestPause);
    } else if (wait.between) {
      wait.between();
    } else {
      std::this_thread::sleep_for(sleep);
      sleep = std::min(sleep * 2, std::chrono::milliseconds(50));
    }
  }
}
