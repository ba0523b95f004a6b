/*
 * Feeds read_sfdoors_dat a complete file, then copies of it that are cut short or have one line
 * replaced. The complete file must fill the fields of DropInfo, and the damaged ones must be
 * refused.
 */
#include <gtest/gtest.h>

#include "kit/drop_file_readers.h"
#include "kit/testing/drop_file_fixtures.h"

namespace {

std::vector<std::string> sfdoors_fixture() {
  return fixture_lines({"42",    "Joe Caller", "SECRET",   "Joe",      "14400", "2",     "50",
                        "36000", "C:\\SF\\",   "TRUE",     "80",       "1",     "2",     "60",
                        "35000", "0",          "FALSE",    "FALSE",    "FALSE", "38400", "TRUE",
                        "1",     "1",          "4",        "10",       "0",     "1000",  "0",
                        "0",     "0",          "555-1234", "Perth, WA"});
}

TEST(SfdoorsDat, EveryFieldIsRead) {
  DropInfo info;
  ASSERT_TRUE(read_sfdoors_dat(sfdoors_fixture(), info));
  EXPECT_EQ(info.kind, DropFileKind::sfdoors_dat);
  EXPECT_EQ(info.caller_name, "Joe Caller");
  EXPECT_EQ(info.baud, 14400);
  EXPECT_EQ(info.com_port, 1);
  EXPECT_EQ(info.minutes_left, 50);
  EXPECT_TRUE(info.ansi);
  EXPECT_EQ(info.security, 80);
  EXPECT_EQ(info.node, 4);
  EXPECT_EQ(info.location, "Perth, WA");
  EXPECT_EQ(info.sysop_name, "") << "the file has none";
}

TEST(SfdoorsDat, TruncatedOrDamagedFilesAreRefused) {
  for (std::size_t count = 0; count < 11; ++count) {
    DropInfo info;
    EXPECT_FALSE(read_sfdoors_dat(first_lines(sfdoors_fixture(), count), info)) << count;
  }
  DropInfo info;
  EXPECT_FALSE(read_sfdoors_dat(with_line(sfdoors_fixture(), 10, "MAYBE"), info));
  EXPECT_FALSE(read_sfdoors_dat(with_line(sfdoors_fixture(), 7, "lots"), info));
  ASSERT_TRUE(read_sfdoors_dat(first_lines(sfdoors_fixture(), 11), info));
  EXPECT_EQ(info.node, 0) << "a file without line 24 gives no node";
}

}  // namespace
