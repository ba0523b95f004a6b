/*
 * Checks the parser against a table of values at and just past both bounds, plus unset and
 * malformed ones.
 */
#include "door/open_wait.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenWaitTest, OnlyShortensTheStandardWait) {
  struct Case {
    const char* value;
    int seconds;
  };
  // "3s" parses as 3 but leaves the "s" unread, so it gives 20.
  const Case cases[] = {{nullptr, 20}, {"", 20},   {"1", 1},
                        {"20", 20},    {"21", 20}, {"0", 20},
                        {"-5", 20},    {"3s", 20}, {"999999999999999999999", 20}};
  for (const Case& c : cases) {
    EXPECT_EQ(open_wait_seconds(c.value), c.seconds) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
