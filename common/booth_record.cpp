// BoothRecord to and from its 613 bytes, one field at a time.
#include "common/booth_record.h"

#include "common/booth_bytes.h"
#include "common/little_endian.h"
#include "common/record_bytes.h"

namespace {

// Keeps the 16 bits and reads them as signed: bytes FF FF give -1, not 65535, so a negative count
// reaches the clamp as negative.
std::int16_t get_int16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(get_le16(p));
}
// The reverse of get_int16: -1 becomes 65535 and is stored as FF FF.
void put_int16(std::uint8_t* p, std::int16_t v) {
  put_le16(p, static_cast<std::uint16_t>(v));
}

}  // namespace

// The fields lie end to end and span all 613 bytes. answer_count is written as it stands, without
// the clamp decode_booth applies, so callers must keep it within 0..15.
void encode_booth(const BoothRecord& record, std::uint8_t out[BoothRecordSize]) {
  write_text_field(record.question, QuestionFieldSize, out + BoothQuestionOffset);
  // Writes all 15 slots whatever answer_count says, because the offsets are fixed: slot 2 starts
  // at 71 + 31 * 2 = 133.
  for (int k = 0; k < MaxAnswers; ++k)
    write_text_field(record.answers[k], AnswerFieldSize,
                     out + BoothAnswersOffset + AnswerFieldSize * static_cast<std::size_t>(k));
  put_int16(out + BoothAnswerCountOffset, record.answer_count);
  for (int k = 0; k < MaxAnswers; ++k) put_int16(out + BoothVotesOffset + 2 * k, record.votes[k]);
  put_int16(out + BoothTotalVotesOffset, record.total_votes);
  out[BoothAllowAddOffset] = record.allow_add;
  out[BoothMandatoryOffset] = record.mandatory;
  out[BoothDeletedOffset] = record.deleted;
  write_text_field(record.creator, CreatorFieldSize, out + BoothCreatorOffset);
  put_le32(out + BoothCreatedOffset, record.created);
}

// Only answer_count is brought into range; votes and totals may come out negative. A stored count
// of 20 decodes as 15, so encoding the record again does not restore the original bytes.
BoothRecord decode_booth(const std::uint8_t in[BoothRecordSize]) {
  BoothRecord record;
  read_text_field(in + BoothQuestionOffset, QuestionFieldSize, record.question);
  for (int k = 0; k < MaxAnswers; ++k)
    read_text_field(in + BoothAnswersOffset + AnswerFieldSize * static_cast<std::size_t>(k),
                    AnswerFieldSize, record.answers[k]);
  // Every reader indexes answers and votes with the count, so it is made safe
  // here, once, instead of in each reader.
  record.answer_count = clamp_count(get_int16(in + BoothAnswerCountOffset), MaxAnswers);
  // Slots past the count are read too, so their values survive a decode and encode.
  for (int k = 0; k < MaxAnswers; ++k) record.votes[k] = get_int16(in + BoothVotesOffset + 2 * k);
  record.total_votes = get_int16(in + BoothTotalVotesOffset);
  record.allow_add = in[BoothAllowAddOffset];
  record.mandatory = in[BoothMandatoryOffset];
  record.deleted = in[BoothDeletedOffset];
  read_text_field(in + BoothCreatorOffset, CreatorFieldSize, record.creator);
  record.created = get_le32(in + BoothCreatedOffset);
  return record;
}
