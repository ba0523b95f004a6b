/*
 * Checks the voter record's 236 bytes in both directions against a record laid out by hand, and
 * the count of whole records in a file. hand_made_voter leaves old text behind the name's NUL and
 * uses a mark of 2, so the round trip catches code that tidies up bytes it has to keep.
 */
#include "common/voter_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/testing/record_bytes_fixtures.h"

namespace {

std::vector<std::uint8_t> hand_made_voter() {
  std::vector<std::uint8_t> b(VoterRecordSize, 0);
  // The length is given because of the NUL inside: 9 characters, the NUL and 13 more make 23.
  put_text(b, 0, std::string("Jo Caller\0an older name", 23));
  b[35] = 0x5A;        // the last name byte, behind the NUL
  b[36] = 0x01;        // voted[0]
  b[36 + 7] = 0x02;    // voted[7]: not 1, but a mark
  b[36 + 199] = 0x01;  // voted[199], the last byte of the record
  return b;
}

}  // namespace

TEST(VoterRecord, DecodesEveryFieldAtItsOffset) {
  VoterRecord r = decode_voter(hand_made_voter().data());
  EXPECT_EQ(field_text(r.voter_name), "Jo Caller");
  EXPECT_EQ(r.voted[0], 1);
  // Clear marks beside set ones, here and at 198, would show an offset that is wrong by one.
  EXPECT_EQ(r.voted[1], 0);
  EXPECT_EQ(r.voted[7], 2);
  EXPECT_EQ(r.voted[198], 0);
  EXPECT_EQ(r.voted[199], 1);
}

TEST(VoterRecord, UnchangedRecordWritesBackByteForByte) {
  std::vector<std::uint8_t> original = hand_made_voter();
  std::vector<std::uint8_t> out(VoterRecordSize, 0xEE);
  encode_voter(decode_voter(original.data()), out.data());
  EXPECT_EQ(out, original);
}

TEST(VoterRecord, EncodesAtItsOffsets) {
  VoterRecord r;
  set_field_text(r.voter_name, std::string(50, 'n'));  // cut to 35
  r.voted[3] = 1;
  r.voted[199] = 1;
  // With the 0xEE fill, the zeros expected at bytes 35 and 234 must have been written by the
  // encoder.
  std::vector<std::uint8_t> b(VoterRecordSize, 0xEE);
  encode_voter(r, b.data());
  EXPECT_EQ(std::string(b.begin(), b.begin() + 35), std::string(35, 'n'));
  EXPECT_EQ(b[35], 0);
  EXPECT_EQ(b[36 + 3], 1);
  EXPECT_EQ(b[36 + 199], 1);
  EXPECT_EQ(b[36 + 198], 0);
}

TEST(VoterRecord, NameWithoutNulEndsAtItsFieldsEnd) {
  std::vector<std::uint8_t> b = hand_made_voter();
  fill_bytes(b, 0, 36, 'N');
  VoterRecord r = decode_voter(b.data());
  EXPECT_EQ(field_text(r.voter_name), std::string(36, 'N'));
  EXPECT_EQ(std::string(r.voter_name).size(), 36u);  // does not run into the marks
  EXPECT_EQ(r.voted[0], 1);
}

TEST(VoterRecord, CountsOnlyWholeRecords) {
  // A partial record does not count: 235 bytes hold none, and 235 more after 30000 records change
  // nothing.
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {-5, 0}, {0, 0}, {235, 0}, {236, 1}, {236 * 30000 + 235, 30000}};
  for (auto [length, records] : cases)
    EXPECT_EQ(voter_record_count(length), records) << "length " << length;
}
