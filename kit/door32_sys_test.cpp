/*
 * Checks read_door32_sys against one well-formed 11-line file and against copies of it with a line
 * replaced, added or cut off. Each test builds its own copy through the fixture function, so no
 * change leaks into another case. The accepted variants cover the emulation codes and the habits
 * of particular writers; the refused ones cover files that are too short and numbers that don't
 * parse.
 */
#include <gtest/gtest.h>

#include "kit/drop_file_readers.h"
#include "kit/testing/drop_file_fixtures.h"

namespace {

std::vector<std::string> door32_fixture() {
  return fixture_lines(
      {"2", "5", "38400", "Mystic 1.10 A38", "17", "Joe Caller", "JoeC", "100", "55", "1", "3"});
}

TEST(Door32Sys, EveryFieldIsRead) {
  DropInfo info;
  ASSERT_TRUE(read_door32_sys(door32_fixture(), info));
  EXPECT_EQ(info.kind, DropFileKind::door32_sys);
  EXPECT_EQ(info.door32_comm_type, 2);
  EXPECT_EQ(info.door32_handle, 5);
  EXPECT_EQ(info.baud, 38400);
  EXPECT_EQ(info.caller_name, "Joe Caller");
  EXPECT_EQ(info.caller_alias, "JoeC");
  EXPECT_EQ(info.security, 100);
  EXPECT_EQ(info.minutes_left, 55);
  EXPECT_TRUE(info.ansi);
  EXPECT_FALSE(info.avatar);
  EXPECT_EQ(info.node, 3);
}

TEST(Door32Sys, EmulationsAndWriterQuirks) {
  struct Case {
    const char* emulation;
    bool ansi, avatar, rip;
  } cases[] = {{"0", false, false, false},
               {"1", true, false, false},
               {"2", true, true, false},
               {"3", true, false, true},
               {"4", true, false, false}};
  // Code 4 has to turn on ANSI alone: AVATAR and RIP are matched by their exact codes, ANSI by any
  // code from 1 up.
  for (const Case& c : cases) {
    DropInfo info;
    ASSERT_TRUE(read_door32_sys(with_line(door32_fixture(), 10, c.emulation), info));
    EXPECT_EQ(info.ansi, c.ansi) << c.emulation;
    EXPECT_EQ(info.avatar, c.avatar) << c.emulation;
    EXPECT_EQ(info.rip, c.rip) << c.emulation;
  }
  DropInfo info;
  std::vector<std::string> wwiv = with_line(door32_fixture(), 4, "WWIV 5.7");
  ASSERT_TRUE(read_door32_sys(with_line(wwiv, 9, "3300"), info));
  EXPECT_EQ(info.minutes_left, 55) << "WWIV writes seconds on line 9";
  // A negative handle is a valid number to the reader and must not get the file refused.
  ASSERT_TRUE(read_door32_sys(with_line(door32_fixture(), 2, "-1"), info));
  EXPECT_EQ(info.door32_handle, -1);
  std::vector<std::string> elebbs = door32_fixture();
  elebbs.push_back("");
  EXPECT_TRUE(read_door32_sys(elebbs, info)) << "EleBBS adds an empty 12th line";
}

TEST(Door32Sys, TruncatedOrDamagedFilesAreRefused) {
  for (std::size_t count = 0; count < 11; ++count) {
    DropInfo info;
    EXPECT_FALSE(read_door32_sys(first_lines(door32_fixture(), count), info)) << count;
  }
  for (std::size_t number : {1, 2, 3, 8, 9, 10, 11}) {
    DropInfo info;
    EXPECT_FALSE(read_door32_sys(with_line(door32_fixture(), number, "one"), info)) << number;
  }
}

}  // namespace
