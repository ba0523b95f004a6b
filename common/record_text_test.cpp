#include "common/record_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(RecordText, EndsAtNulOrAtFieldEnd) {
  char with_nul[9] = {'a', 'b', '\0', 'x', 'y', 'z', 'w', 'v', '\0'};
  EXPECT_EQ(field_text(with_nul), "ab");

  // A full field on disk has no NUL; the extra in-memory byte ends it.
  char full[9] = {'1', '2', '3', '4', '5', '6', '7', '8', '\0'};
  EXPECT_EQ(field_text(full), "12345678");
  // The size given is the disk size: nothing past it is text.
  EXPECT_EQ(field_text(full, 5), "12345");
}

TEST(RecordText, SetCutsToOneLessThanTheFieldAndZeroesTheRest) {
  char field[9];
  std::memset(field, 'G', sizeof field);
  set_field_text(field, "a much longer text");
  EXPECT_EQ(field_text(field), "a much ");  // 7 of the 8 disk bytes, then NUL
  EXPECT_EQ(field[7], '\0');
  EXPECT_EQ(field[8], '\0');

  std::memset(field, 'G', sizeof field);
  set_field_text(field, "hi");
  EXPECT_EQ(field_text(field), "hi");
  for (int i = 2; i < 9; ++i) EXPECT_EQ(field[i], '\0') << "byte " << i;

  set_field_text(field, "");
  EXPECT_EQ(field_text(field), "");
}
