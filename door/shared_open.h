// Opening the data files that several door nodes and the sysop's tools share.
//
// The only coordination between nodes is the operating system refusing an
// open while another program holds the file. The door waits that out for a
// while, keeping the caller's line served, instead of failing at once.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <string>

#include "platform/dos_file.h"
#include "platform/dos_status.h"

/// How long an open keeps retrying a file held by another program.
constexpr int SharedOpenLimitSeconds = 20;

/// The waits before the first retries: another node holds a file for some
/// microseconds (and each open already tries again for a moment before it
/// reports the file held), so the first retries come soon: 50 us doubling to
/// at most 800 us, about 5.5 ms in all. A longer wait would only leave the
/// file free while every node sleeps. Only a file still held after them is
/// waited for with the service step, which keeps the caller's line served.
constexpr int SharedOpenShortWaits = 10;
constexpr std::chrono::microseconds SharedOpenFirstWait{50};
constexpr std::chrono::microseconds SharedOpenLongestWait{800};

/// How the door opens shared files: the retry limit, the service step run
/// between two later attempts, the clock that times the retries (the kit's in
/// the door; without one, the system's monotonic clock), and the short pause
/// before the first retries (without one, a sleep).
struct SharedOpenPolicy {
  int limit_seconds = SharedOpenLimitSeconds;
  std::function<void()> idle;
  std::function<std::time_t()> now;
  std::function<void(std::chrono::microseconds)> pause;
};

/// Opens `name` in `mode` ("r+b" or "a+b") with the share lock. While the open
/// fails with access_denied and fewer than `limit_seconds` of elapsed time have
/// passed since the first attempt, waits and tries again: `pause` with the
/// short waits before the first SharedOpenShortWaits retries, `idle` once
/// before every later one. Every other failure returns at once. Returns ok
/// with `file` open, or the status of the last attempt.
DosStatus shared_open(const std::string& name, const char* mode, DosFile& file,
                      const SharedOpenPolicy& policy);

/// The last failure met with a shared data file, for the sysop's note: the
/// file, the operation ("open", "read", "write to"), and why.
struct DataFileFailure {
  std::string name;
  const char* operation = "";
  DosStatus status = DosStatus::ok;
  int error = 0;  // errno at the failure
};

/// shared_open records its failures; the door's file operations record the
/// reads and writes that fail, with errno as the failure left it.
void note_data_file_failure(const std::string& name, const char* operation);
const DataFileFailure& last_data_file_failure();
