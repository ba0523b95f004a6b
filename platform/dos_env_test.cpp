/*
 * Checks environment lookup and the conversion of moments to local time. The time test sets TZ
 * itself, calling tzset() after each change, so its results do not depend on the machine's zone.
 */
#include "platform/dos_env.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

TEST(DosGetenv, SetUnsetAndEmpty) {
  setenv("TALLY_TEST_VAR", "C:\\VOTE", 1);
  EXPECT_EQ(dos_getenv("TALLY_TEST_VAR"), "C:\\VOTE");
  EXPECT_EQ(dos_getenv("tally_test_var"), std::nullopt);
  setenv("TALLY_TEST_VAR", "", 1);
  // A variable set to nothing is still set, and differs from nullopt.
  EXPECT_EQ(dos_getenv("TALLY_TEST_VAR"), "");
  unsetenv("TALLY_TEST_VAR");
  EXPECT_EQ(dos_getenv("TALLY_TEST_VAR"), std::nullopt);
}

TEST(DosLocalTime, FieldsInTheLocalZone) {
  const char* saved = getenv("TZ");
  // Copied because the setenv below may invalidate the pointer getenv returned.
  std::string saved_tz = saved ? saved : "";
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    std::time_t moment;
    DosDateTime expected;
  } cases[] = {
      {946684800, {2000, 1, 1, 0, 0, 0, 6}},
      {951782400, {2000, 2, 29, 0, 0, 0, 2}},
      {2147483648, {2038, 1, 19, 3, 14, 8, 2}},  // one second past 32-bit signed time
  };
  for (const Case& c : cases) {
    DosDateTime got = dos_local_time(c.moment);
    EXPECT_EQ(got.year, c.expected.year) << c.moment;
    EXPECT_EQ(got.month, c.expected.month) << c.moment;
    EXPECT_EQ(got.day, c.expected.day) << c.moment;
    EXPECT_EQ(got.hour, c.expected.hour) << c.moment;
    EXPECT_EQ(got.minute, c.expected.minute) << c.moment;
    EXPECT_EQ(got.second, c.expected.second) << c.moment;
    EXPECT_EQ(got.weekday, c.expected.weekday) << c.moment;
  }
  setenv("TZ", "CET-1", 1);  // a POSIX rule, so no zone database is needed
  tzset();
  // POSIX zone offsets count westward, so "CET-1" is one hour ahead of UTC and midnight UTC
  // becomes 01:00.
  EXPECT_EQ(dos_local_time(946684800).hour, 1);
  if (saved) {
    setenv("TZ", saved_tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
