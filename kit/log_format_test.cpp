/*
 * Compares both log texts with literal strings, at fixed times.
 */
#include "kit/log_format.h"

#include <gtest/gtest.h>

namespace {

TEST(LogFormat, HeaderHasTheTwoDigitYearAndCrLf) {
  // The braces hold year, month, day, hour, minute, second and weekday, counted from Sunday as 0:
  // 1 prints Mon, 6 prints Sat.
  EXPECT_EQ(log_header_text({1994, 12, 5, 10, 0, 0, 1}, "Tallybox 2.00"),
            "\r\n----------  Mon 05 Dec 94, Tallybox 2.00\r\n");
  EXPECT_EQ(log_header_text({2000, 1, 1, 0, 0, 0, 6}, "Tallybox 2.00"),
            "\r\n----------  Sat 01 Jan 00, Tallybox 2.00\r\n");
}

TEST(LogFormat, HourRightAlignedInTwoColumns) {
  EXPECT_EQ(log_line_text({2026, 1, 1, 9, 5, 3, 4}, "text"), ">  9:05:03  text\r\n");
  EXPECT_EQ(log_line_text({2026, 1, 1, 21, 5, 3, 4}, "text"), "> 21:05:03  text\r\n");
  EXPECT_EQ(log_line_text({2026, 1, 1, 0, 0, 0, 4}, ""), ">  0:00:00  \r\n");
}

}  // namespace
