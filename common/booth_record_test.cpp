/*
 * Checks the 613-byte booth record in both directions against offsets written out as plain
 * numbers, so that a changed constant in the header shows up as a failure. Most tests start from
 * one hand-made record, overwrite the bytes they are about, decode it and compare fields; several
 * then encode it again and compare the bytes with the start. The encoding test goes the other way,
 * from a record filled in by hand to single bytes. The last test covers just the arithmetic that
 * turns a file length into a record count.
 */
#include "common/booth_record.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "common/testing/record_bytes_fixtures.h"

namespace {

// A record written by hand at the documented offsets, with something
// different in every field and leftovers behind every NUL.
std::vector<std::uint8_t> hand_made_booth() {
  std::vector<std::uint8_t> b(BoothRecordSize, 0);
  // The length is passed because a string built from the literal alone would stop at the first
  // NUL: 12 characters, the NUL and 12 more make 25.
  put_text(b, 0, std::string("Best editor?\0old question", 25));
  for (int k = 0; k < MaxAnswers; ++k) {
    std::string answer = "Answer " + std::to_string(k);
    put_text(b, 71 + 31 * k, answer);
    // Byte 29 lies behind the NUL of even the longest text here, "Answer 14" with 9 characters,
    // and the slot's last byte, 30, stays zero.
    b[71 + 31 * k + 29] = static_cast<std::uint8_t>(0xA0 + k);  // garbage behind the NUL
  }
  b[536] = 0x03;  // answer_count 3
  b[537] = 0x00;
  // The low and high bytes differ in each vote, so a swap would be noticed: votes[2] is 02 03,
  // which reads as 0x0302.
  for (int k = 0; k < MaxAnswers; ++k) {  // votes[k] = 0x0100 * (k + 1) + k
    b[538 + 2 * k] = static_cast<std::uint8_t>(k);
    b[538 + 2 * k + 1] = static_cast<std::uint8_t>(k + 1);
  }
  b[568] = 0x34;  // total_votes 0x1234
  b[569] = 0x12;
  b[570] = 0x01;  // allow_add
  b[571] = 0x00;  // mandatory
  b[572] = 0x02;  // deleted: not 1, but set
  put_text(b, 573, std::string("SYSOP\0Jane Q. Previous", 22));
  b[609] = 0x78;  // created 0x12345678
  b[610] = 0x56;
  b[611] = 0x34;
  b[612] = 0x12;
  return b;
}

BoothRecord decode(const std::vector<std::uint8_t>& bytes) {
  return decode_booth(bytes.data());
}

std::vector<std::uint8_t> encode(const BoothRecord& record) {
  // The buffer starts as 0xEE and not as zero, so that a byte the encoder skips cannot pass for a
  // zero it wrote.
  std::vector<std::uint8_t> out(BoothRecordSize, 0xEE);
  encode_booth(record, out.data());
  return out;
}

}  // namespace

TEST(BoothRecord, DecodesEveryFieldAtItsOffset) {
  BoothRecord r = decode(hand_made_booth());
  EXPECT_EQ(field_text(r.question), "Best editor?");
  // All fifteen slots are compared although the count is 3, because decoding does not stop at the
  // count. The same goes for the votes below.
  for (int k = 0; k < MaxAnswers; ++k)
    EXPECT_EQ(field_text(r.answers[k]), "Answer " + std::to_string(k)) << "slot " << k;
  EXPECT_EQ(r.answer_count, 3);
  for (int k = 0; k < MaxAnswers; ++k) EXPECT_EQ(r.votes[k], 0x0100 * (k + 1) + k) << "vote " << k;
  EXPECT_EQ(r.total_votes, 0x1234);
  EXPECT_EQ(r.allow_add, 1);
  EXPECT_EQ(r.mandatory, 0);
  EXPECT_EQ(r.deleted, 2);
  EXPECT_TRUE(flag_set(r.deleted));
  EXPECT_FALSE(flag_set(r.mandatory));
  EXPECT_EQ(field_text(r.creator), "SYSOP");
  EXPECT_EQ(r.created, 0x12345678u);
}

// This covers the leftovers behind the NULs as well: a decoder that kept the texts only up to
// their NUL would fail here. The count of 3 is in range, so clamping changes nothing.
TEST(BoothRecord, UnchangedRecordWritesBackByteForByte) {
  std::vector<std::uint8_t> original = hand_made_booth();
  EXPECT_EQ(encode(decode(original)), original);
}

TEST(BoothRecord, EncodesEveryFieldAtItsOffset) {
  // The record is filled in directly and not decoded, so a wrong offset shared by both directions
  // cannot cancel itself out. Values chosen here must not encode to a byte 0xEE, or the loop at
  // the end would fail without cause.
  BoothRecord r;
  set_field_text(r.question, "Q");
  set_field_text(r.answers[14], "last");
  r.answer_count = 15;
  r.votes[0] = 1;
  r.votes[14] = -2;
  r.total_votes = 300;
  r.allow_add = 1;
  r.mandatory = 1;
  r.deleted = 0;
  set_field_text(r.creator, "Caller");
  r.created = 0x9000'0000u;
  std::vector<std::uint8_t> b = encode(r);

  EXPECT_EQ(b[0], 'Q');
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(std::string(b.begin() + 71 + 31 * 14, b.begin() + 71 + 31 * 14 + 4), "last");
  EXPECT_EQ(b[536], 15);
  EXPECT_EQ(b[537], 0);
  EXPECT_EQ(b[538], 1);
  EXPECT_EQ(b[539], 0);
  EXPECT_EQ(b[566], 0xFE);  // votes[14] = -2
  EXPECT_EQ(b[567], 0xFF);
  EXPECT_EQ(b[568], 0x2C);  // 300
  EXPECT_EQ(b[569], 0x01);
  EXPECT_EQ(b[570], 1);
  EXPECT_EQ(b[571], 1);
  EXPECT_EQ(b[572], 0);
  EXPECT_EQ(std::string(b.begin() + 573, b.begin() + 579), "Caller");
  EXPECT_EQ(b[579], 0);
  EXPECT_EQ(b[609], 0x00);
  EXPECT_EQ(b[610], 0x00);
  EXPECT_EQ(b[611], 0x00);
  EXPECT_EQ(b[612], 0x90);
  // Every byte is the record's own: nothing of the buffer's 0xEE is left.
  for (std::size_t i = 0; i < b.size(); ++i) EXPECT_NE(b[i], 0xEE) << "offset " << i;
}

// A count outside the range goes to the nearer end: 16 becomes 15 and -1 becomes 0. The high byte
// matters, since FF 7F is a large positive number while FF FF is negative.
TEST(BoothRecord, AnswerCountOutsideItsRangeIsClamped) {
  struct Case {
    std::uint8_t low, high;
    std::int16_t expected;
  };
  const Case cases[] = {
      {0x00, 0x00, 0},  {0x0F, 0x00, 15}, {0x10, 0x00, 15},  // 16
      {0xFF, 0xFF, 0},                                       // -1
      {0xFF, 0x7F, 15},                                      // 0x7FFF
      {0x00, 0x80, 0},                                       // -32768
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> b = hand_made_booth();
    b[536] = c.low;
    b[537] = c.high;
    EXPECT_EQ(decode(b).answer_count, c.expected) << "bytes " << int(c.low) << " " << int(c.high);
  }
}

TEST(BoothRecord, TextsWithoutNulEndAtTheirFieldsEnd) {
  std::vector<std::uint8_t> b = hand_made_booth();
  // Each field is filled to its last byte, leaving no NUL, so a reader that ran on would pick up
  // bytes of the field behind it.
  fill_bytes(b, 0, 71, 'q');
  fill_bytes(b, 71 + 31 * 14, 31, 'z');  // the last answer slot, just before answer_count
  fill_bytes(b, 573, 36, 'c');           // creator, just before created
  BoothRecord r = decode(b);
  EXPECT_EQ(field_text(r.question), std::string(71, 'q'));
  // Slot 14 starts at byte 505; its neighbour below must be untouched by the fill.
  EXPECT_EQ(field_text(r.answers[13]), "Answer 13");
  EXPECT_EQ(field_text(r.answers[14]), std::string(31, 'z'));
  EXPECT_EQ(field_text(r.creator), std::string(36, 'c'));
  // The raw arrays end in NUL too, for readers that print them as C strings.
  EXPECT_EQ(std::string(r.question).size(), 71u);
  EXPECT_EQ(std::string(r.answers[14]).size(), 31u);
  EXPECT_EQ(std::string(r.creator).size(), 36u);
  // A text that takes up the full field goes back whole: the encoder must not force a NUL into the
  // last byte.
  EXPECT_EQ(encode(r), b);
}

TEST(BoothRecord, CreatedAfterJanuary2038IsNotBefore1970) {
  struct Case {
    std::uint8_t bytes[4];
    std::uint32_t seconds;
    int year;
  };
  const Case cases[] = {
      {{0xFF, 0xFF, 0xFF, 0x7F}, 0x7FFF'FFFFu, 2038},  // the last second a signed field holds
      {{0x00, 0x00, 0x00, 0x80}, 0x8000'0000u, 2038},  // one second later, not 1901
      {{0x00, 0x00, 0x00, 0x90}, 2415919104u, 2046},  {{0x00, 0x50, 0xD1, 0x91}, 2446413824u, 2047},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFF'FFFFu, 2106},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> b = hand_made_booth();
    for (int i = 0; i < 4; ++i) b[609 + i] = c.bytes[i];
    BoothRecord r = decode(b);
    EXPECT_EQ(r.created, c.seconds);
    // The value is unsigned before the cast, so it stays positive where time_t is wider than 32
    // bits, which the later years here need.
    std::time_t when = static_cast<std::time_t>(r.created);
    std::tm tm_utc{};
    // UTC keeps the expected year independent of the time zone of the machine running the test.
    gmtime_r(&when, &tm_utc);
    EXPECT_EQ(tm_utc.tm_year + 1900, c.year) << c.seconds;
    EXPECT_EQ(encode(r), b) << c.seconds;
  }
}

TEST(BoothRecord, FlagBytesKeepTheirValue) {
  std::vector<std::uint8_t> b = hand_made_booth();
  b[570] = 0x02;
  b[571] = 0xFF;
  b[572] = 0x80;
  BoothRecord r = decode(b);
  EXPECT_TRUE(flag_set(r.allow_add));
  EXPECT_TRUE(flag_set(r.mandatory));
  EXPECT_TRUE(flag_set(r.deleted));
  // The flags must come back as the bytes they were, not reduced to 1.
  std::vector<std::uint8_t> again = encode(r);
  EXPECT_EQ(again[570], 0x02);
  EXPECT_EQ(again[571], 0xFF);
  EXPECT_EQ(again[572], 0x80);
}

// A cut record at the end is not counted: 1225 bytes are one short of two records and give 1, and
// 100 bytes behind record 200 add nothing.
TEST(BoothRecord, CountsOnlyWholeRecords) {
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {-1, 0}, {0, 0}, {612, 0}, {613, 1}, {1225, 1}, {613 * 200 + 100, 200}};
  for (auto [length, records] : cases)
    EXPECT_EQ(booth_record_count(length), records) << "length " << length;
}
