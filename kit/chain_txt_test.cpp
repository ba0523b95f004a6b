/*
 * Feeds read_chain_txt a complete caller record, then copies of it with one line replaced or the
 * end cut off. Accepted copies are checked through the DropInfo they fill, refused ones by the
 * false return alone. Line numbers given to with_line count from 1.
 */
#include <gtest/gtest.h>

#include "kit/drop_file_readers.h"
#include "kit/testing/drop_file_fixtures.h"

namespace {

// Positions matter: the tests replace lines by number, so adding or removing an entry shifts what
// they damage.
std::vector<std::string> chain_fixture() {
  return fixture_lines({"1",
                        "JOEC",
                        "Joe Caller",
                        "",
                        "30",
                        "M",
                        "      0.00",
                        "12/01/94",
                        "80",
                        "25",
                        "100",
                        "0",
                        "0",
                        "1",
                        "1",
                        "    2700.00",
                        "C:\\WWIV\\GFILES\\",
                        "C:\\WWIV\\DATA\\",
                        "941201.LOG",
                        "19200",
                        "2",
                        "The BBS",
                        "Sam Sysop",
                        "36000",
                        "120",
                        "0",
                        "0",
                        "0",
                        "0",
                        "8N1",
                        "38400",
                        "0"});
}

TEST(ChainTxt, EveryFieldIsRead) {
  DropInfo info;
  ASSERT_TRUE(read_chain_txt(chain_fixture(), info));
  EXPECT_EQ(info.kind, DropFileKind::chain_txt);
  EXPECT_EQ(info.caller_name, "Joe Caller");
  EXPECT_EQ(info.caller_alias, "JOEC");
  EXPECT_EQ(info.screen_length, 25);
  EXPECT_EQ(info.security, 100);
  EXPECT_TRUE(info.ansi);
  EXPECT_EQ(info.minutes_left, 45);
  EXPECT_EQ(info.baud, 19200);
  EXPECT_EQ(info.system_name, "The BBS");
  EXPECT_EQ(info.sysop_name, "Sam Sysop");
}

TEST(ChainTxt, LocalCallsAndShortWriters) {
  DropInfo info;
  ASSERT_TRUE(read_chain_txt(with_line(chain_fixture(), 20, "KB"), info));
  EXPECT_EQ(info.baud, 0);
  ASSERT_TRUE(read_chain_txt(with_line(chain_fixture(), 15, "0"), info));
  EXPECT_EQ(info.baud, 0) << "remote 0 is a call at the local keyboard";
  ASSERT_TRUE(read_chain_txt(first_lines(chain_fixture(), 30), info)) << "Synchronet writes 30";
  ASSERT_TRUE(read_chain_txt(with_line(chain_fixture(), 3, ""), info));
  EXPECT_EQ(info.caller_name, "JOEC");
}

TEST(ChainTxt, TruncatedOrDamagedFilesAreRefused) {
  for (std::size_t count = 0; count < 23; ++count) {
    DropInfo info;
    EXPECT_FALSE(read_chain_txt(first_lines(chain_fixture(), count), info)) << count;
  }
  for (std::size_t number : {10, 11, 14, 15, 16, 20}) {
    DropInfo info;
    EXPECT_FALSE(read_chain_txt(with_line(chain_fixture(), number, "x"), info)) << number;
  }
}

}  // namespace
