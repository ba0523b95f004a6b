// The one wait for a held file: its tries, its limit, its notice.
#include "common/open_wait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "door/testing/door_fixtures.h"

namespace {

// A clock that moves on one second at every service step, as the kit's
// scripted clock does, so that the 20 seconds pass without waiting.
// The short pauses are recorded instead of slept.
struct SteppedClock {
  // The starting value is arbitrary; tests subtract 1000 to get the seconds waited.
  std::time_t now = 1000;
  int idles = 0;
  std::vector<long> pauses;  // microseconds
};

// The hooks hold `clock` by reference, so it must outlive the policy. Only `between` moves the
// time; the short pauses take none on this clock. `on_wait` runs after either kind of wait, once
// the counters are updated, so a test can release its holder at an exact step.
OpenWait stepped_policy(SteppedClock& clock, std::function<void()> on_wait = nullptr) {
  OpenWait policy;
  policy.now = [&clock] { return clock.now; };
  policy.between = [&clock, on_wait] {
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

// Doubles from 50 and stays at 800 from the fifth pause on: ten entries, one for each short try.
const std::vector<long> ShortWaits = {50, 100, 200, 400, 800, 800, 800, 800, 800, 800};

// "r+b" does not create a file, and not_found is no refusal, so the call returns before any
// service step. "a+b" creates the file.
TEST(OpenWaitTest, MissingFileFailsAtOnceForReadingAndIsCreatedForAppending) {
  ScratchDir dir;
  SteppedClock clock;
  DosFile file;
  EXPECT_EQ(open_waiting(dir.file("A.QST"), "r+b", file, stepped_policy(clock)),
            DosStatus::not_found);
  EXPECT_EQ(clock.idles, 0);
  ASSERT_EQ(open_waiting(dir.file("A.QST"), "a+b", file, stepped_policy(clock)), DosStatus::ok);
  dos_close(file);
  EXPECT_TRUE(file_exists(dir.file("A.QST")));
}

TEST(OpenWaitTest, AFileHeldForAMomentIsOpenedOnALaterAttempt) {
  ScratchDir dir;
  write_bytes(dir.file("A.QST"), "x");
  DosFile holder;
  // The holder is a second open within this process, so the test relies on dos_open refusing it as
  // it would another program's.
  ASSERT_EQ(dos_open(dir.file("A.QST"), "r+b", holder), DosStatus::ok);
  SteppedClock clock;
  // The other program lets go after five seconds.
  auto policy = stepped_policy(clock, [&] {
    // Released inside the fifth step, so the very next try succeeds and the count stays at 5,
    // after all ten short pauses.
    if (clock.idles == 5) dos_close(holder);
  });
  DosFile file;
  ASSERT_EQ(open_waiting(dir.file("A.QST"), "r+b", file, policy), DosStatus::ok);
  EXPECT_EQ(clock.pauses, ShortWaits);
  EXPECT_EQ(clock.idles, 5);
  dos_close(file);
}

TEST(OpenWaitTest, AFileHeldForMicrosecondsIsOpenedAfterShortPausesWithoutAServiceStep) {
  ScratchDir dir;
  write_bytes(dir.file("A.QST"), "x");
  DosFile holder;
  ASSERT_EQ(dos_open(dir.file("A.QST"), "r+b", holder), DosStatus::ok);
  SteppedClock clock;
  auto policy = stepped_policy(clock, [&] {
    // Lets go in the third pause, after 50 + 100 + 200 = 350 us of requested waiting. The fourth
    // try opens the file, before the service steps would begin.
    if (clock.pauses.size() == 3) dos_close(holder);
  });
  DosFile file;
  ASSERT_EQ(open_waiting(dir.file("A.QST"), "r+b", file, policy), DosStatus::ok);
  EXPECT_EQ(clock.pauses, std::vector<long>(ShortWaits.begin(), ShortWaits.begin() + 3));
  EXPECT_EQ(clock.idles, 0);
  dos_close(file);
}

TEST(OpenWaitTest, AFileHeldThroughoutGivesUpAfterTheLimit) {
  ScratchDir dir;
  write_bytes(dir.file("A.USR"), "x");
  DosFile holder;
  ASSERT_EQ(dos_open(dir.file("A.USR"), "r+b", holder), DosStatus::ok);
  for (const char* mode : {"r+b", "a+b"}) {
    SteppedClock clock;
    DosFile file;
    EXPECT_EQ(open_waiting(dir.file("A.USR"), mode, file, stepped_policy(clock)),
              DosStatus::access_denied)
        << mode;
    // The ten pauses leave the clock still, then each step adds a second. At the 20th the wait
    // equals the limit, which already ends it, so exactly 20 seconds pass.
    EXPECT_EQ(clock.now - 1000, OpenWaitStandardSeconds) << mode;
    EXPECT_EQ(clock.pauses, ShortWaits) << mode;
  }
  dos_close(holder);
}

TEST(OpenWaitTest, TheNoticeRunsOnceAfterASecondOfWaiting) {
  ScratchDir dir;
  write_bytes(dir.file("A.QST"), "x");
  DosFile holder;
  ASSERT_EQ(dos_open(dir.file("A.QST"), "r+b", holder), DosStatus::ok);
  SteppedClock clock;
  OpenWait policy = stepped_policy(clock);
  std::vector<std::time_t> told;  // the clock's seconds into the wait
  // Records the time of each call, so a repeated notice would show as a second entry. After one
  // step 1000 ms is below the 2000 ms needed; after two it is reached, while the wait itself runs
  // on to 20.
  policy.notice = [&] { told.push_back(clock.now - 1000); };
  DosFile file;
  EXPECT_EQ(open_waiting(dir.file("A.QST"), "r+b", file, policy), DosStatus::access_denied);
  // A whole-second clock has moved on twice: at least one second.
  EXPECT_EQ(told, std::vector<std::time_t>{2});
  dos_close(holder);
}

TEST(OpenWaitTest, TallyOpenWaitOnlyShortensTheStandardWait) {
  struct Case {
    const char* value;
    int seconds;
  };
  // A null value means the variable is unset, which differs from set but empty; both give 20. Only
  // "1" shortens the wait here: 0, negatives, trailing text and anything above 20 are ignored, not
  // cut to the nearest bound.
  const Case cases[] = {{nullptr, 20}, {"", 20},   {"1", 1},
                        {"20", 20},    {"21", 20}, {"0", 20},
                        {"-5", 20},    {"3s", 20}, {"999999999999999999999", 20}};
  for (const Case& c : cases) {
    if (c.value) {
      setenv("TALLY_OPEN_WAIT", c.value, 1);
    } else {
      unsetenv("TALLY_OPEN_WAIT");
    }
    EXPECT_EQ(open_wait_limit_seconds(), c.seconds) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(tool_open_wait().limit_seconds, c.seconds);
  }
  // The environment belongs to the whole process, so the last value must not reach tests that run
  // later.
  unsetenv("TALLY_OPEN_WAIT");
}

}  // namespace
