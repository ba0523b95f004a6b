/*
 * Checks the value readers directly with small tables of text and expected result, malformed and
 * empty values included, since those must give a defined result instead of an error.
 */
#include "kit/config_values.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigValues, NumbersHexAndTimes) {
  struct NumberCase {
    const char* value;
    // The row of many nines expects the largest 64-bit long, so it holds where long has 64 bits.
    long number;
  } numbers[] = {{"200", 200},
                 {"  42 seconds", 42},
                 {"-5", 5},
                 {"abc7x9", 7},
                 {"", 0},
                 {"none", 0},
                 {"99999999999999999999999", 9223372036854775807L}};
  for (const NumberCase& c : numbers) EXPECT_EQ(config_number(c.value), c.number) << c.value;

  EXPECT_EQ(config_hex("3F8"), 0x3F8);
  EXPECT_EQ(config_hex("0x2F8"), 0);     // reads the 0, stops at x
  EXPECT_EQ(config_hex("F8"), 8);        // a leading letter is lost
  EXPECT_EQ(config_hex("h2e8"), 0x2E8);  // first hex digit a letter: lost

  struct TimesCase {
    const char* value;
    int start, end;
  } times[] = {{"8:00 22:30", 480, 1350},     {"8.15  17,45", 495, 1065}, {"9 17", 540, 1020},
               {"0:00:30 23:59:59", 0, 1439}, {"10:00", 600, 0},          {"", 0, 0}};
  for (const TimesCase& c : times) {
    // Starting from -1 shows that config_times writes both results, even when the answer is 0.
    int start = -1, end = -1;
    config_times(c.value, start, end);
    EXPECT_EQ(start, c.start) << c.value;
    EXPECT_EQ(end, c.end) << c.value;
  }
}

TEST(ConfigValues, BooleansNamesAndTexts) {
  for (const char* yes : {"1", "True", "yes", "  G", "t"}) EXPECT_TRUE(config_boolean(yes)) << yes;
  for (const char* no : {"0", "No", "", "false", "x1"}) EXPECT_FALSE(config_boolean(no)) << no;
  EXPECT_EQ(config_name("jOHN  mCdONALD", 34), "John  Mcdonald");
  // The cut to three characters leaves "a b", so the c is gone before the case is changed.
  EXPECT_EQ(config_name("a b c", 3), "A B");
  EXPECT_EQ(config_text("Sysop Name Here", 5), "Sysop");
}

}  // namespace
