/*
 * Checks when shared_open gives up, retries or succeeds, without real waiting. Each test passes a
 * policy whose hooks record into a SteppedClock, and most hold the file through a second DosFile
 * that a hook or the test itself closes. The recorded pauses and service steps then show how long
 * the open waited and in which way.
 */
#include "door/shared_open.h"

#include <gtest/gtest.h>

#include <vector>

#include "door/testing/door_fixtures.h"

namespace {

// A clock that moves on one second at every service step, as the kit's
// scripted clock does, so that the 20 seconds pass without waiting.
// The short pauses are recorded instead of slept.
struct SteppedClock {
  std::time_t now = 1000;
  int idles = 0;
  std::vector<long> pauses;  // microseconds
};

// The hooks keep a reference to clock, which must outlive the policy, but their own copy of
// on_wait, so a temporary may be passed.
SharedOpenPolicy stepped_policy(SteppedClock& clock,
                                const std::function<void()>& on_wait = nullptr) {
  SharedOpenPolicy policy;
  policy.now = [&clock] { return clock.now; };
  policy.idle = [&clock, on_wait] {
    // Counted before on_wait runs, so a hook that tests for 5 acts during the fifth step.
    ++clock.idles;
    ++clock.now;
    if (on_wait) on_wait();
  };
  policy.pause = [&clock, on_wait](std::chrono::microseconds wait) {
    clock.pauses.push_back(static_cast<long>(wait.count()));
    if (on_wait) on_wait();
  };
  return policy;
}

// The pauses double from 50 up to 800 microseconds, ten in all and 5550 microseconds together,
// before the first service step.
const std::vector<long> ShortWaits = {50, 100, 200, 400, 800, 800, 800, 800, 800, 800};

TEST(SharedOpenTest, MissingFileFailsAtOnceForReadingAndIsCreatedForAppending) {
  ScratchDir dir;
  SteppedClock clock;
  DosFile file;
  EXPECT_EQ(shared_open(dir.file("A.QST"), "r+b", file, stepped_policy(clock)),
            DosStatus::not_found);
  EXPECT_EQ(clock.idles, 0);
  ASSERT_EQ(shared_open(dir.file("A.QST"), "a+b", file, stepped_policy(clock)), DosStatus::ok);
  dos_close(file);
  EXPECT_TRUE(file_exists(dir.file("A.QST")));
}

TEST(SharedOpenTest, AFileHeldForAMomentIsOpenedOnALaterAttempt) {
  ScratchDir dir;
  write_bytes(dir.file("A.QST"), "x");
  DosFile holder;
  // Holder and door are one process here, so the test relies on a second open being refused even
  // within a process.
  ASSERT_EQ(dos_open(dir.file("A.QST"), "r+b", holder), DosStatus::ok);
  SteppedClock clock;
  // The other program lets go after five seconds.
  auto policy = stepped_policy(clock, [&] {
    if (clock.idles == 5) dos_close(holder);
  });
  DosFile file;
  ASSERT_EQ(shared_open(dir.file("A.QST"), "r+b", file, policy), DosStatus::ok);
  EXPECT_EQ(clock.pauses, ShortWaits);
  EXPECT_EQ(clock.idles, 5);
  dos_close(file);
}

TEST(SharedOpenTest, AFileHeldForMicrosecondsIsOpenedAfterShortPausesWithoutAServiceStep) {
  ScratchDir dir;
  write_bytes(dir.file("A.QST"), "x");
  DosFile holder;
  ASSERT_EQ(dos_open(dir.file("A.QST"), "r+b", holder), DosStatus::ok);
  SteppedClock clock;
  auto policy = stepped_policy(clock, [&] {
    if (clock.pauses.size() == 3) dos_close(holder);
  });
  DosFile file;
  ASSERT_EQ(shared_open(dir.file("A.QST"), "r+b", file, policy), DosStatus::ok);
  EXPECT_EQ(clock.pauses, std::vector<long>(ShortWaits.begin(), ShortWaits.begin() + 3));
  EXPECT_EQ(clock.idles, 0);
  dos_close(file);
}

TEST(SharedOpenTest, AFileHeldThroughoutGivesUpAfterTheLimit) {
  ScratchDir dir;
  write_bytes(dir.file("A.USR"), "x");
  DosFile holder;
  ASSERT_EQ(dos_open(dir.file("A.USR"), "r+b", holder), DosStatus::ok);
  // Appending would create a missing file, but a held one must be waited for just the same.
  for (const char* mode : {"r+b", "a+b"}) {
    SteppedClock clock;
    DosFile file;
    EXPECT_EQ(shared_open(dir.file("A.USR"), mode, file, stepped_policy(clock)),
              DosStatus::access_denied)
        << mode;
    // Only service steps move this clock, from its start at 1000, so the short pauses do not count
    // towards the limit.
    EXPECT_EQ(clock.now - 1000, SharedOpenLimitSeconds) << mode;
    EXPECT_EQ(clock.pauses, ShortWaits) << mode;
  }
  dos_close(holder);
}

}  // namespace
