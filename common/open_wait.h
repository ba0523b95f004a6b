// How every program waits for a shared data file another program holds:
// the limit, what runs between two tries, and when the program says why it
// waits. The booth and voter files are held by a door for some tens of
// microseconds a vote, by PACK for milliseconds, by tallyedit for its whole
// run; a program that tried once would fail on any busy board.
//
// Two tiers. dos_open itself (platform/dos_file.h) tries a refused lock
// again for up to 30 us, giving the processor to the holder in between:
// the lower tier, which catches a vote's hold. What is still held after it
// is waited for here:
//   the first 10 tries   short pauses, 50 us doubling to 800 us (5.5 ms in
//                        all): a longer sleep would leave the file free
//                        while every waiting node sleeps
//   then                 the program's step between tries: the door's is
//                        the kit's service step, which keeps the caller's
//                        line served; without one, a sleep of 1 ms doubling
//                        to 50 ms (the tools)
//   after a second       the program's notice, once ("Waiting" in
//                        tallyedit, the caller's line in the door)
//   after the limit      the last refusal is returned: 20 seconds, or
//                        fewer when TALLY_OPEN_WAIT says so; tallynet's 30
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <string>

#include "platform/dos_file.h"
#include "platform/dos_status.h"

/// The standard wait for a held file, in seconds.
inline constexpr int OpenWaitStandardSeconds = 20;

inline constexpr int OpenWaitShortTries = 10;
inline constexpr std::chrono::microseconds OpenWaitFirstPause{50};
inline constexpr std::chrono::microseconds OpenWaitLongestPause{800};

struct OpenWait {
  int limit_seconds = OpenWaitStandardSeconds;
  /// Runs between two later tries (none: a sleep growing to 50 ms).
  std::function<void()> between;
  /// Runs once when the file has been held for a second.
  std::function<void()> notice;
  /// The clock the wait is timed by, in whole seconds (none: the system's
  /// monotonic clock, to the millisecond). The door gives the kit's, so that
  /// a call played on a scripted clock times its waits as the kit times the
  /// caller. On a whole-second clock the notice waits for two ticks.
  std::function<std::time_t()> now;
  /// The short pauses of the first tries (none: a sleep). For tests.
  std::function<void(std::chrono::microseconds)> pause;
};

/// The wait's limit in whole seconds: 20, or TALLY_OPEN_WAIT when it holds
/// 1 to 20 (test set-ups with held files use it). It never makes a wait
/// longer. The one place that reads TALLY_OPEN_WAIT.
int open_wait_limit_seconds();

/// The tools' wait: the limit above, sleeps between tries, `notice` (when
/// given) after a second.
OpenWait tool_open_wait(std::function<void()> notice = nullptr);

/// dos_open with the share lock, tried again as above while it gives
/// access_denied. Every other failure returns at once. Returns ok with `file`
/// open, or the status of the last try.
DosStatus open_waiting(const std::string& name, const char* mode, DosFile& file,
                       const OpenWait& wait);
