/*
 * Checks the figures for ordinary and damaged vote counts, and the creation time for one known
 * moment.
 */
#include "common/results_math.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ResultsMathTest, PercentagesAndBarsStayInsideTheirColumns) {
  struct Case {
    // Expected results are truncated: 400 of 1000 is 40 percent, giving 40 * 31 / 100 = 12 and 40
    // * 18 / 100 = 7.
    int votes, total;
    unsigned percent;
    int plain, boxed;
  };
  const Case cases[] = {
      {1, 3, 33, 10, 5},
      {3, 3, 100, 31, 18},
      {1, 40, 2, 0, 0},
      {400, 1000, 40, 12, 7},
      {0, 5, 0, 0, 0},
      // Records the door did not count: more votes than the total, negative
      // counts, a negative total.
      {9, 3, 100, 31, 18},
      {32767, 1, 100, 31, 18},
      {-4, 10, 0, 0, 0},
      {-32768, 1, 0, 0, 0},
      {5, -10, 0, 0, 0},
      {-5, -10, 50, 15, 0},
  };
  for (const Case& c : cases) {
    const auto votes = static_cast<std::int16_t>(c.votes);
    const unsigned percent = result_percent(votes, static_cast<std::int16_t>(c.total));
    EXPECT_EQ(percent, c.percent) << c.votes << "/" << c.total;
    EXPECT_EQ(plain_bar_length(percent), c.plain) << c.votes << "/" << c.total;
    // Needs the votes too: -5 of -10 makes 50 percent and a plain bar of 15, but no boxed bar.
    EXPECT_EQ(boxed_bar_length(votes, percent), c.boxed) << c.votes << "/" << c.total;
  }
}

// The text is in local time, so the zone is fixed to UTC first.
TEST(ResultsMathTest, CreationTimeIsTheCtimeTextWithItsLineFeed) {
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  char text[32];
  creation_time_text(786636187u, text);  // 1994-12-05 14:03:07 UTC
  EXPECT_STREQ(text, "Mon Dec 05 14:03:07 1994\n");
  EXPECT_EQ(std::strlen(text), 25u);
}

}  // namespace
