// The version 1.xx block to and from its 39204 bytes, one field at a time.
#include "common/v1_booth_file.h"

#include <cstring>

#include "common/little_endian.h"
#include "common/record_bytes.h"

namespace {

constexpr std::size_t QuestionCountOffset = 0;
constexpr std::size_t HeadUnreadOffset = 2;
constexpr std::size_t CreatorsOffset = 1202;
constexpr std::size_t QuestionsOffset = 1922;
constexpr std::size_t TailUnreadOffset = 27162;
// Distance from one question's answers to the next: 20 x 60 bytes, whatever the question's answer
// count.
constexpr std::size_t QuestionAnswersSize = V1MaxAnswers * V1TextFieldSize;  // 1200

// Each region must end where the next begins, for example 2 + 1200 = 1202, so the encoder's writes
// cover the block without gap or overlap. A changed size or offset stops the build here.
static_assert(HeadUnreadOffset + V1HeadUnreadSize == CreatorsOffset);
static_assert(CreatorsOffset + V1MaxQuestions * V1CreatorFieldSize == QuestionsOffset);
static_assert(QuestionsOffset + V1MaxQuestions * V1TextFieldSize == V1AnswerCountsOffset);
static_assert(V1AnswerCountsOffset + V1MaxQuestions * 2 == V1AnswerTextsOffset);
static_assert(V1AnswerTextsOffset + V1MaxQuestions * QuestionAnswersSize == TailUnreadOffset);
static_assert(TailUnreadOffset + V1TailUnreadSize == V1BoothFileSize);
static_assert(V1BoothFileSize == 39204);

// Both indexes run from 0 to 19. Question 2, answer 3 lies at 3162 + 2 x 1200 + 3 x 60 = 5742.
std::size_t answer_offset(int i, int j) {
  return V1AnswerTextsOffset + QuestionAnswersSize * static_cast<std::size_t>(i) +
         V1TextFieldSize * static_cast<std::size_t>(j);
}

}  // namespace

// Writes all 20 questions with all 20 answers, not just those within the counts, so bytes in
// unused slots survive a decode and encode. The counts go out as they stand, without clamping.
void encode_v1_booth_file(const V1BoothFile& file, std::uint8_t out[V1BoothFileSize]) {
  put_le16(out + QuestionCountOffset, static_cast<std::uint16_t>(file.question_count));
  std::memcpy(out + HeadUnreadOffset, file.unread_head, V1HeadUnreadSize);
  for (int i = 0; i < V1MaxQuestions; ++i) {
    write_text_field(file.creators[i], V1CreatorFieldSize,
                     out + CreatorsOffset + V1CreatorFieldSize * static_cast<std::size_t>(i));
    write_text_field(file.questions[i], V1TextFieldSize,
                     out + QuestionsOffset + V1TextFieldSize * static_cast<std::size_t>(i));
    put_le16(out + V1AnswerCountsOffset + 2 * i, static_cast<std::uint16_t>(file.answer_counts[i]));
    for (int j = 0; j < V1MaxAnswers; ++j)
      write_text_field(file.answer_texts[i][j], V1TextFieldSize, out + answer_offset(i, j));
  }
  std::memcpy(out + TailUnreadOffset, file.unread_tail, V1TailUnreadSize);
}

void decode_v1_booth_file(const std::uint8_t in[V1BoothFileSize], V1BoothFile& file) {
  // The block has room for 20 questions of 20 answers; a count outside that
  // would make the converter read past its arrays.
  file.question_count =
      clamp_count(static_cast<std::int16_t>(get_le16(in + QuestionCountOffset)), V1MaxQuestions);
  std::memcpy(file.unread_head, in + HeadUnreadOffset, V1HeadUnreadSize);
  for (int i = 0; i < V1MaxQuestions; ++i) {
    // Field by field, because the strides differ: 36 bytes on disk, 37 in memory, where the extra
    // byte takes the closing NUL.
    read_text_field(in + CreatorsOffset + V1CreatorFieldSize * static_cast<std::size_t>(i),
                    V1CreatorFieldSize, file.creators[i]);
    read_text_field(in + QuestionsOffset + V1TextFieldSize * static_cast<std::size_t>(i),
                    V1TextFieldSize, file.questions[i]);
    // A stored 0xFFFF reads as -1 and becomes 0; 25 becomes 20. Encoding afterwards writes the
    // clamped value, not the one read.
    file.answer_counts[i] = clamp_count(
        static_cast<std::int16_t>(get_le16(in + V1AnswerCountsOffset + 2 * i)), V1MaxAnswers);
    for (int j = 0; j < V1MaxAnswers; ++j)
      read_text_field(in + answer_offset(i, j), V1TextFieldSize, file.answer_texts[i][j]);
  }
  // Carried along uninterpreted, so that the encoder can put the same bytes back.
  std::memcpy(file.unread_tail, in + TailUnreadOffset, V1TailUnreadSize);
}
