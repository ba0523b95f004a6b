/*
 * Checks that the name lookup ignores case and refuses unknown names, and that the looks keep
 * their contents at 80 columns.
 */
#include "kit/status_line.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusLine, EveryPersonalityFitsTheRowWithTheLargestValues) {
  for (const char* name : {"Default", "PCBoard", "Wildcat", "RemoteAccess", "pcboard"}) {
    int index = status_personality_index(name);
    ASSERT_GE(index, 0) << name;
    std::string row =
        status_line_text(index, {"A Very Long Caller Name Indeed", 32767, 999, 32767, 2}, 80);
    EXPECT_EQ(row.size(), 79u) << name;
    EXPECT_NE(row.find("A Very Long"), std::string::npos) << name;
    EXPECT_NE(row.find("32767"), std::string::npos) << name;
    // The row is cut or padded to 79 in any case, so its size proves little; losing the arrows
    // that end each layout is what reveals an overlong one.
    EXPECT_NE(row.find("\030\031"), std::string::npos) << name << ": the keys are cut off";
  }
  EXPECT_EQ(status_personality_index("Nonsense"), -1);
}

}  // namespace
