// The booth file: one BoothRecord per question, 613 bytes each, no header.
// Record n lies at byte n * 613. Little-endian throughout.
//
//   offset size field
//        0   71 question       char[71], NUL-terminated, at most 70 characters
//       71  465 answers        char[15][31]; slot k at 71 + 31 * k
//      536    2 answer_count   int16, 0..15
//      538   30 votes          int16[15]
//      568    2 total_votes    int16
//      570    1 allow_add      flag byte
//      571    1 mandatory      flag byte
//      572    1 deleted        flag byte
//      573   36 creator        char[36]
//      609    4 created        seconds since 1970, 32 bits
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/limits.h"
#include "common/record_text.h"

constexpr std::size_t BoothRecordSize = 613;
constexpr std::size_t QuestionFieldSize = 71;
constexpr std::size_t AnswerFieldSize = 31;
constexpr std::size_t CreatorFieldSize = 36;

struct BoothRecord {
  // Text fields carry one extra byte that is always NUL (see record_text.h).
  char question[QuestionFieldSize + 1] = {};
  char answers[MaxAnswers][AnswerFieldSize + 1] = {};
  // Decoded values are clamped to 0..15, so it can index answers and votes.
  std::int16_t answer_count = 0;
  std::int16_t votes[MaxAnswers] = {};
  std::int16_t total_votes = 0;
  // Flags keep the byte of the file; any non-zero byte means set.
  std::uint8_t allow_add = 0;
  std::uint8_t mandatory = 0;
  std::uint8_t deleted = 0;
  char creator[CreatorFieldSize + 1] = {};
  // Stored as 32 bits on disk and read unsigned, so that a time after January
  // 2038 does not turn into 1901; every time already in a file is positive.
  std::uint32_t created = 0;
};

/// Writes the record's 613 bytes, field by field.
void encode_booth(const BoothRecord& record, std::uint8_t out[BoothRecordSize]);

/// Reads a record from 613 bytes. Trusts nothing: answer_count outside 0..15
/// is clamped, texts end at the field's end when they have no NUL.
BoothRecord decode_booth(const std::uint8_t in[BoothRecordSize]);

/// True for a set flag byte (any non-zero value).
inline bool flag_set(std::uint8_t flag) {
  return flag != 0;
}

/// The number of whole records in a booth file of `file_length` bytes.
inline std::int64_t booth_record_count(std::int64_t file_length) {
  return file_length < 0 ? 0 : file_length / static_cast<std::int64_t>(BoothRecordSize);
}
