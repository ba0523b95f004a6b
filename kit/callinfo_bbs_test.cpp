#include <gtest/gtest.h>

#include "kit/drop_file_readers.h"
#include "kit/testing/drop_file_fixtures.h"

namespace {

std::vector<std::string> callinfo_fixture() {
  return fixture_lines({"Joe Caller",
                        "3",
                        "Perth, WA",
                        "90",
                        "40",
                        "COLOR",
                        "SECRET",
                        "42",
                        "5",
                        "10:00",
                        "10:00 12/01/94",
                        "ABC",
                        "0",
                        "10",
                        "0",
                        "1000",
                        "555-1234",
                        "11/30/94 09:00",
                        "NOVICE",
                        "All",
                        "11/30/94",
                        "12",
                        "24",
                        "0",
                        "0",
                        "0",
                        "8",
                        "REMOTE",
                        "COM1",
                        "01/01/70",
                        "9600",
                        "FALSE",
                        "Normal Connection",
                        "12/01/94 10:00",
                        "2",
                        "1"});
}

TEST(CallinfoBbs, EveryFieldIsRead) {
  DropInfo info;
  ASSERT_TRUE(read_callinfo_bbs(callinfo_fixture(), info));
  EXPECT_EQ(info.kind, DropFileKind::callinfo_bbs);
  EXPECT_EQ(info.caller_name, "Joe Caller");
  EXPECT_EQ(info.baud, 9600) << "rate code 3";
  EXPECT_EQ(info.location, "Perth, WA");
  EXPECT_EQ(info.security, 90);
  EXPECT_EQ(info.minutes_left, 40);
  EXPECT_TRUE(info.ansi);
  EXPECT_EQ(info.screen_length, 24);
  EXPECT_EQ(info.node, 2);
}

TEST(CallinfoBbs, RateCodesAndLocal) {
  struct Case {
    const char* code;
    long baud;
  } cases[] = {{"1", 300}, {"2", 1200}, {"0", 2400}, {"4", 19200}, {"5", 0}, {"6", 38400}};
  for (const Case& c : cases) {
    DropInfo info;
    ASSERT_TRUE(read_callinfo_bbs(with_line(callinfo_fixture(), 2, c.code), info));
    EXPECT_EQ(info.baud, c.baud) << c.code;
  }
  DropInfo info;
  ASSERT_TRUE(read_callinfo_bbs(with_line(callinfo_fixture(), 28, "LOCAL"), info));
  EXPECT_EQ(info.baud, 0);
  // Reusing `info` is fine because a successful read assigns `ansi` again.
  ASSERT_TRUE(read_callinfo_bbs(with_line(callinfo_fixture(), 6, "MONO"), info));
  EXPECT_FALSE(info.ansi);
}

TEST(CallinfoBbs, TruncatedOrDamagedFilesAreRefused) {
  // Counts 0 to 5 all fall below the six lines the reader requires.
  for (std::size_t count = 0; count < 6; ++count) {
    DropInfo info;
    EXPECT_FALSE(read_callinfo_bbs(first_lines(callinfo_fixture(), count), info)) << count;
  }
  // These are the required numbers: rate code, security and minutes. A bad number on an optional
  // line, such as 23 or 35, does not refuse the file.
  for (std::size_t number : {2, 4, 5}) {
    DropInfo info;
    EXPECT_FALSE(read_callinfo_bbs(with_line(callinfo_fixture(), number, "?"), info)) << number;
  }
}

}  // namespace
