/*
 * Opens a data file that other programs may be holding, and remembers the last failure for a later
 * message. shared_open tries at once, then retries after short growing pauses, then after service
 * steps, until the open succeeds, fails for another reason or runs out of time. Its final failures
 * and those reported through note_data_file_failure end up in the same record.
 */
#include "door/shared_open.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// One record for the whole program: each failure replaces the one before, and a successful open
// does not clear it, so it means something only right after a failure.
DataFileFailure last_failure;

DosStatus failed(const std::string& name, const char* operation, DosStatus status) {
  last_failure = DataFileFailure{name, operation, status, errno};
  return status;
}

std::time_t monotonic_seconds() {
  // A clock that setting the system's time cannot stretch or cut short.
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void sleep_for(std::chrono::microseconds wait) {
  std::this_thread::sleep_for(wait);
}

}  // namespace

DosStatus shared_open(const std::string& name, const char* mode, DosFile& file,
                      const SharedOpenPolicy& policy) {
  // The limit is elapsed time in whole seconds, not a number of attempts.
  const std::function<std::time_t()> now =
      policy.now ? policy.now : std::function<std::time_t()>(monotonic_seconds);
  const std::function<void(std::chrono::microseconds)> pause =
      policy.pause ? policy.pause : std::function<void(std::chrono::microseconds)>(sleep_for);
  const std::time_t start = now();
  std::chrono::microseconds wait = SharedOpenFirstWait;
  for (int retries = 0;; ++retries) {
    const DosStatus status = dos_open(name, mode, file);
    if (status == DosStatus::ok) return status;
    if (status != DosStatus::access_denied) return failed(name, "open", status);
    // The time is checked after an attempt, so even a limit of 0 gives the file one try.
    if (now() - start >= policy.limit_seconds) return failed(name, "open", status);
    if (retries < SharedOpenShortWaits) {
      pause(wait);
      wait = std::min(wait * 2, SharedOpenLongestWait);
    } else if (policy.idle) {
      policy.idle();
    }
  }
}

void note_data_file_failure(const std::string& name, const char* operation) {
  failed(name, operation, DosStatus::io_error);
}

const DataFileFailure& last_data_file_failure() {
  return last_failure;
}
