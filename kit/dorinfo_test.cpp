/*
 * Checks read_dorinfo on a 13-line file and its variants, and dorinfo_node_of_name on file names.
 * The node is tested apart from the contents because the layout has no line for it and the reader
 * leaves it unset. Accepted variants cover the forms writers give the speed, name and graphics
 * lines; refused ones are files under 12 lines or with unreadable numbers.
 */
#include <gtest/gtest.h>

#include "kit/drop_file_readers.h"
#include "kit/testing/drop_file_fixtures.h"

namespace {

std::vector<std::string> dorinfo_fixture() {
  return fixture_lines({"THE BBS", "SAM", "SYSOP", "COM1", "2400 BAUD,N,8,1", "0", "JOE", "CALLER",
                        "PERTH", "1", "50", "45", "-1"});
}

TEST(Dorinfo, EveryFieldIsRead) {
  DropInfo info;
  ASSERT_TRUE(read_dorinfo(dorinfo_fixture(), info));
  EXPECT_EQ(info.kind, DropFileKind::dorinfo);
  EXPECT_EQ(info.system_name, "THE BBS");
  EXPECT_EQ(info.sysop_name, "SAM SYSOP");
  EXPECT_EQ(info.com_port, 0);
  EXPECT_EQ(info.baud, 2400);
  EXPECT_EQ(info.caller_name, "JOE CALLER");
  EXPECT_EQ(info.location, "PERTH");
  EXPECT_TRUE(info.ansi);
  EXPECT_FALSE(info.avatar);
  EXPECT_EQ(info.security, 50);
  EXPECT_EQ(info.minutes_left, 45);
}

TEST(Dorinfo, WriterVariants) {
  DropInfo info;
  ASSERT_TRUE(read_dorinfo(first_lines(dorinfo_fixture(), 12), info)) << "line 13 is optional";
  ASSERT_TRUE(read_dorinfo(with_line(dorinfo_fixture(), 5, "0 BAUD-R,N,8,1"), info));
  EXPECT_EQ(info.baud, 0);
  ASSERT_TRUE(read_dorinfo(with_line(dorinfo_fixture(), 5, "57600"), info));
  EXPECT_EQ(info.baud, 57600);
  // An empty last name must not leave a trailing blank after "SAM".
  ASSERT_TRUE(read_dorinfo(with_line(dorinfo_fixture(), 3, ""), info));
  EXPECT_EQ(info.sysop_name, "SAM");
  ASSERT_TRUE(read_dorinfo(with_line(dorinfo_fixture(), 10, "2"), info));
  EXPECT_TRUE(info.ansi);
  EXPECT_FALSE(info.avatar) << "2 is ANSI to RBBS-family writers";
  ASSERT_TRUE(read_dorinfo(with_line(dorinfo_fixture(), 4, "COM0"), info));
  EXPECT_EQ(info.baud, 0);
}

TEST(Dorinfo, TruncatedOrDamagedFilesAreRefused) {
  for (std::size_t count = 0; count < 12; ++count) {
    DropInfo info;
    EXPECT_FALSE(read_dorinfo(first_lines(dorinfo_fixture(), count), info)) << count;
  }
  for (std::size_t number : {5, 10, 11, 12}) {
    DropInfo info;
    EXPECT_FALSE(read_dorinfo(with_line(dorinfo_fixture(), number, "many"), info)) << number;
  }
}

TEST(Dorinfo, NodeFromTheFileName) {
  struct Case {
    const char* name;
    int node;
  } cases[] = {{"DORINFO1.DEF", 1},  {"dorinfo9.def", 9},  {"DORINFO0.DEF", 10},
               {"DORINFOA.DEF", 11}, {"dorinfoz.def", 36}, {"DORINFO12.DEF", 12},
               {"DORINFO.DEF", 0},   {"DORINFO1.TXT", 0},  {"DORINFO#.DEF", 0}};
  // A single character counts 1 to 9, then 0 as 10, then A to Z as 11 to 36 (25 + 11 for Z);
  // longer middles are plain decimal. "DORINFO.DEF" has 11 characters, one short of the minimum.
  for (const Case& c : cases) EXPECT_EQ(dorinfo_node_of_name(c.name), c.node) << c.name;
}

}  // namespace
