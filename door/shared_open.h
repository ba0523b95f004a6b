// Opening the data files that several door nodes and the sysop's tools share.
//
// The only coordination between nodes is the operating system refusing an
// open while another program holds the file. The door waits that out for a
// while, keeping the caller's line served, instead of failing at once.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "platform/dos_file.h"
#include "platform/dos_status.h"

/// How long an open keeps retrying a file held by another program.
constexpr int SharedOpenLimitSeconds = 20;

/// How the door opens shared files: the retry limit, the service step run
/// between two attempts, and the clock that times the retries (the kit's in
/// the door; without one, the system's monotonic clock).
struct SharedOpenPolicy {
  int limit_seconds = SharedOpenLimitSeconds;
  std::function<void()> idle;
  std::function<std::time_t()> now;
};

/// Opens `name` in `mode` ("r+b" or "a+b") with the share lock. While the open
/// fails with access_denied and fewer than `limit_seconds` of elapsed time have
/// passed since the first attempt, runs `idle` once and tries again; there is
/// no other pause. Every other failure returns at once. Returns ok with `file`
/// open, or the status of the last attempt.
DosStatus shared_open(const std::string& name, const char* mode, DosFile& file,
                      const SharedOpenPolicy& policy);
