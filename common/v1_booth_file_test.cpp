/*
 * Checks the V1 block's decoder and encoder against bytes laid out by hand, so an offset wrong in
 * both cannot cancel itself out. hand_made_block puts each field at a literal offset, decode turns
 * such a block into a struct, and the tests compare fields, clamped counts, unterminated texts and
 * the bytes written back. Tests that need odd input overwrite part of a fresh block before
 * decoding it.
 */
#include "common/v1_booth_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/testing/record_bytes_fixtures.h"

namespace {

// Answers lie question by question, 20 texts of 60 bytes each: (1, 2) is at 3162 + 1200 + 120 =
// 4482, and the last, (19, 19), runs from 27102 to 27162, where the unread tail begins.
std::size_t answer_at(int i, int j) {
  return 3162 + 1200 * i + 60 * j;
}

std::string answer_text(int i, int j) {
  return "a" + std::to_string(i) + "." + std::to_string(j);
}

// A block written by hand at the documented offsets.
std::vector<std::uint8_t> hand_made_block() {
  std::vector<std::uint8_t> b(V1BoothFileSize, 0);
  b[0] = 0x02;  // question_count 2
  b[1] = 0x00;
  for (std::size_t k = 2; k < 1202; ++k) b[k] = static_cast<std::uint8_t>(k * 7);
  for (int i = 0; i < V1MaxQuestions; ++i) {
    put_text(b, 1202 + 36 * i, "creator " + std::to_string(i));
    put_text(b, 1922 + 60 * i, "question " + std::to_string(i));
    b[1922 + 60 * i + 59] = 0x77;                    // garbage behind the NUL
    b[3122 + 2 * i] = static_cast<std::uint8_t>(i);  // answer_counts[i] = i
    for (int j = 0; j < V1MaxAnswers; ++j) put_text(b, answer_at(i, j), answer_text(i, j));
  }
  for (std::size_t k = 27162; k < V1BoothFileSize; ++k) b[k] = static_cast<std::uint8_t>(k * 13);
  return b;
}

// Decoding reads through a bare pointer, so the vector must hold the whole block.
std::unique_ptr<V1BoothFile> decode(const std::vector<std::uint8_t>& bytes) {
  auto file = std::make_unique<V1BoothFile>();
  decode_v1_booth_file(bytes.data(), *file);
  return file;
}

}  // namespace

TEST(V1BoothFile, DecodesEveryFieldAtItsOffset) {
  std::vector<std::uint8_t> b = hand_made_block();
  auto f = decode(b);
  EXPECT_EQ(f->question_count, 2);
  // Goes past question_count, which is 2: the decoder must fill the slots of all 20 questions.
  for (int i = 0; i < V1MaxQuestions; ++i) {
    EXPECT_EQ(field_text(f->creators[i]), "creator " + std::to_string(i)) << "question " << i;
    EXPECT_EQ(field_text(f->questions[i]), "question " + std::to_string(i)) << "question " << i;
    EXPECT_EQ(f->answer_counts[i], i) << "question " << i;
    for (int j = 0; j < V1MaxAnswers; ++j)
      EXPECT_EQ(field_text(f->answer_texts[i][j]), answer_text(i, j)) << i << "," << j;
  }
  EXPECT_EQ(f->unread_head[0], b[2]);
  EXPECT_EQ(f->unread_tail[V1TailUnreadSize - 1], b[V1BoothFileSize - 1]);
}

TEST(V1BoothFile, UnchangedBlockWritesBackByteForByte) {
  std::vector<std::uint8_t> original = hand_made_block();
  // Filled with 0xEE so that a byte the encoder leaves unwritten does not pass for a zero.
  std::vector<std::uint8_t> out(V1BoothFileSize, 0xEE);
  encode_v1_booth_file(*decode(original), out.data());
  EXPECT_EQ(out, original);
}

TEST(V1BoothFile, CountsOutsideTheBlockAreClamped) {
  struct Case {
    std::uint8_t low, high;
    std::int16_t expected;
  };
  // The two bytes form a signed 16-bit count: FF FF is -1 and 00 80 is -32768, both raised to 0,
  // while 21 and FF 7F (32767) are lowered to 20.
  const Case cases[] = {
      {20, 0, 20}, {21, 0, 20}, {0xFF, 0xFF, 0}, {0xFF, 0x7F, 20}, {0x00, 0x80, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> b = hand_made_block();
    b[0] = c.low;
    b[1] = c.high;
    b[3122 + 2 * 19] = c.low;  // answer_counts[19]
    b[3122 + 2 * 19 + 1] = c.high;
    auto f = decode(b);
    EXPECT_EQ(f->question_count, c.expected) << int(c.low) << " " << int(c.high);
    EXPECT_EQ(f->answer_counts[19], c.expected) << int(c.low) << " " << int(c.high);
  }
}

TEST(V1BoothFile, TextsWithoutNulEndAtTheirFieldsEnd) {
  std::vector<std::uint8_t> b = hand_made_block();
  fill_bytes(b, 1202 + 36 * 19, 36, 'c');     // last creator, before the questions
  fill_bytes(b, 1922 + 60 * 19, 60, 'q');     // last question, before the counts
  fill_bytes(b, answer_at(19, 19), 60, 'z');  // last answer, before the unread tail
  auto f = decode(b);
  EXPECT_EQ(field_text(f->creators[19]), std::string(36, 'c'));
  // Built from the bare array, so it would run on into the next field if no NUL followed the 60th
  // character.
  EXPECT_EQ(std::string(f->questions[19]), std::string(60, 'q'));
  EXPECT_EQ(std::string(f->answer_texts[19][19]), std::string(60, 'z'));
  EXPECT_EQ(field_text(f->questions[0]), "question 0");
}
