#include <gtest/gtest.h>

#include "kit/drop_file_readers.h"
#include "kit/testing/drop_file_fixtures.h"

namespace {

// The 31 lines of the GAP standard, as a PCBoard-era BBS writes them.
std::vector<std::string> short_door_sys() {
  return fixture_lines(
      {"COM2:",    "19200",      "8",         "3",        "38400",    "Y",        "N",     "Y",
       "Y",        "Joe Caller", "Perth, WA", "555-1234", "555-9876", "SECRETPW", "100",   "12",
       "12/01/94", "3600",       "60",        "GR",       "24",       "N",        "1,2",   "1",
       "12/31/99", "42",         "Z",         "0",        "0",        "0",        "999999"});
}

std::vector<std::string> long_door_sys() {
  std::vector<std::string> lines = short_door_sys();
  for (const char* more : {"01/01/70",  "C:\\WC30\\", "C:\\WC30\\GEN\\",
                           "Sam Sysop", "JoeC",       "00:00",
                           "Y",         "N",          "Y",
                           "7",         "0",          "12/01/94",
                           "10:00",     "09:00",      "32768",
                           "0",         "0",          "0",
                           "comment",   "0",          "0"}) {
    lines.push_back(more);
  }
  return lines;
}

TEST(DoorSys, ShortFormIsPcBoardAndEveryFieldIsRead) {
  DropInfo info;
  ASSERT_TRUE(read_door_sys(short_door_sys(), info));
  EXPECT_EQ(info.kind, DropFileKind::door_sys_pcboard);
  EXPECT_EQ(info.caller_name, "Joe Caller");
  EXPECT_EQ(info.location, "Perth, WA");
  EXPECT_EQ(info.baud, 19200);
  // Ports are 0-based, so "COM2:" is 1.
  EXPECT_EQ(info.com_port, 1);
  EXPECT_EQ(info.node, 3);
  EXPECT_EQ(info.security, 100);
  EXPECT_EQ(info.minutes_left, 60);
  EXPECT_TRUE(info.ansi);
  EXPECT_EQ(info.screen_length, 24);
  EXPECT_EQ(info.sysop_name, "");
}

TEST(DoorSys, LongFormIsWildcatWithSysopAndAlias) {
  DropInfo info;
  ASSERT_TRUE(read_door_sys(long_door_sys(), info));
  EXPECT_EQ(info.kind, DropFileKind::door_sys_wildcat);
  EXPECT_EQ(info.sysop_name, "Sam Sysop");
  EXPECT_EQ(info.caller_alias, "JoeC");
}

TEST(DoorSys, LayoutsToldApart) {
  std::vector<std::string> padded = short_door_sys();
  padded.resize(52);  // 31 lines and 21 empty ones: still the short form
  std::vector<std::string> lf_only_trailing = long_door_sys();
  lf_only_trailing.push_back("");
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    DropFileKind kind;
  } cases[] = {
      {"padded short form", padded, DropFileKind::door_sys_pcboard},
      {"no colon (WWIV)", with_line(long_door_sys(), 1, "COM1"), DropFileKind::door_sys_other},
      {"extra empty 53rd line", lf_only_trailing, DropFileKind::door_sys_wildcat},
      {"lower case com", with_line(short_door_sys(), 1, "com1:"), DropFileKind::door_sys_pcboard},
  };
  for (const Case& c : cases) {
    DropInfo info;
    ASSERT_TRUE(read_door_sys(c.lines, info)) << c.name;
    EXPECT_EQ(info.kind, c.kind) << c.name;
  }
}

TEST(DoorSys, LocalAndGraphicsLines) {
  DropInfo info;
  ASSERT_TRUE(read_door_sys(with_line(short_door_sys(), 1, "COM0:"), info));
  EXPECT_EQ(info.baud, 0) << "COM0: is a local login";
  ASSERT_TRUE(read_door_sys(with_line(short_door_sys(), 20, "NG"), info));
  EXPECT_FALSE(info.ansi);
  ASSERT_TRUE(read_door_sys(with_line(short_door_sys(), 20, "7E"), info));
  EXPECT_FALSE(info.ansi);
}

TEST(DoorSys, TruncatedOrDamagedFilesAreRefused) {
  for (std::size_t count = 0; count < 21; ++count) {
    DropInfo info;
    EXPECT_FALSE(read_door_sys(first_lines(short_door_sys(), count), info)) << count << " lines";
  }
  // "12x" starts with digits on purpose: a number must fill the whole line, not merely begin it.
  for (std::size_t number : {2, 4, 15, 19, 21}) {
    DropInfo info;
    EXPECT_FALSE(read_door_sys(with_line(short_door_sys(), number, "12x"), info)) << number;
  }
  DropInfo info;
  EXPECT_FALSE(read_door_sys(with_line(short_door_sys(), 10, "  "), info)) << "no caller name";
}

TEST(DoorSys, LineEndsOfEveryKindSplitAlike) {
  // CR LF counts as one line end, and the end after "d" does not produce an empty fifth line.
  EXPECT_EQ(drop_file_split_lines("a\r\nb\nc\rd\r\n"), fixture_lines({"a", "b", "c", "d"}));
  // Empty lines in the middle must survive, since the readers find fields by line number.
  EXPECT_EQ(drop_file_split_lines("a\n\nb"), fixture_lines({"a", "", "b"}));
  // The text stops at the ^Z, so neither the junk nor an empty line follows "a".
  EXPECT_EQ(drop_file_split_lines("a\r\n\x1aJUNK"), fixture_lines({"a"}));
}

}  // namespace
