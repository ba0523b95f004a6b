// BoothRecord to and from its 613 bytes, one field at a time.
#include "common/booth_record.h"

#include "common/little_endian.h"
#include "common/record_bytes.h"

namespace {

constexpr std::size_t QuestionOffset = 0;
constexpr std::size_t AnswersOffset = 71;
constexpr std::size_t AnswerCountOffset = 536;
constexpr std::size_t VotesOffset = 538;
constexpr std::size_t TotalVotesOffset = 568;
constexpr std::size_t AllowAddOffset = 570;
constexpr std::size_t MandatoryOffset = 571;
constexpr std::size_t DeletedOffset = 572;
constexpr std::size_t CreatorOffset = 573;
constexpr std::size_t CreatedOffset = 609;

static_assert(QuestionOffset + QuestionFieldSize == AnswersOffset);
static_assert(AnswersOffset + MaxAnswers * AnswerFieldSize == AnswerCountOffset);
static_assert(AnswerCountOffset + 2 == VotesOffset);
static_assert(VotesOffset + MaxAnswers * 2 == TotalVotesOffset);
static_assert(TotalVotesOffset + 2 == AllowAddOffset);
static_assert(DeletedOffset + 1 == CreatorOffset);
static_assert(CreatorOffset + CreatorFieldSize == CreatedOffset);
static_assert(CreatedOffset + 4 == BoothRecordSize);
static_assert(BoothRecordSize == 613);

std::int16_t get_int16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(get_le16(p));
}
void put_int16(std::uint8_t* p, std::int16_t v) {
  put_le16(p, static_cast<std::uint16_t>(v));
}

}  // namespace

void encode_booth(const BoothRecord& record, std::uint8_t out[BoothRecordSize]) {
  write_text_field(record.question, QuestionFieldSize, out + QuestionOffset);
  for (int k = 0; k < MaxAnswers; ++k)
    write_text_field(record.answers[k], AnswerFieldSize, out + AnswersOffset + AnswerFieldSize * k);
  put_int16(out + AnswerCountOffset, record.answer_count);
  for (int k = 0; k < MaxAnswers; ++k) put_int16(out + VotesOffset + 2 * k, record.votes[k]);
  put_int16(out + TotalVotesOffset, record.total_votes);
  out[AllowAddOffset] = record.allow_add;
  out[MandatoryOffset] = record.mandatory;
  out[DeletedOffset] = record.deleted;
  write_text_field(record.creator, CreatorFieldSize, out + CreatorOffset);
  put_le32(out + CreatedOffset, record.created);
}

BoothRecord decode_booth(const std::uint8_t in[BoothRecordSize]) {
  BoothRecord record;
  read_text_field(in + QuestionOffset, QuestionFieldSize, record.question);
  for (int k = 0; k < MaxAnswers; ++k)
    read_text_field(in + AnswersOffset + AnswerFieldSize * k, AnswerFieldSize, record.answers[k]);
  // Every reader indexes answers and votes with the count, so it is made safe
  // here, once, instead of in each reader.
  record.answer_count = clamp_count(get_int16(in + AnswerCountOffset), MaxAnswers);
  for (int k = 0; k < MaxAnswers; ++k) record.votes[k] = get_int16(in + VotesOffset + 2 * k);
  record.total_votes = get_int16(in + TotalVotesOffset);
  record.allow_add = in[AllowAddOffset];
  record.mandatory = in[MandatoryOffset];
  record.deleted = in[DeletedOffset];
  read_text_field(in + CreatorOffset, CreatorFieldSize, record.creator);
  record.created = get_le32(in + CreatedOffset);
  return record;
}
