// Where a program looks inside a booth record's bytes without decoding it.
// PACK and RESET work on the bytes as they are on disk rather than through
// the codec, so that every byte they are not meant to change (texts, counts
// out of range, flag values other than 0 and 1) stays exactly as it was; the
// door's question list reads only the flag and the question of each record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/booth_record.h"

constexpr std::size_t BoothDeletedOffset = 572;  // the `deleted` flag byte
constexpr std::size_t BoothVotesOffset = 538;    // `votes`[15], then `total_votes`
constexpr std::size_t BoothCountersSize = 2 * MaxAnswers + 2;
static_assert(BoothVotesOffset + BoothCountersSize == 570);
static_assert(BoothDeletedOffset < BoothRecordSize);

inline bool booth_bytes_deleted(const std::uint8_t* record) {
  return record[BoothDeletedOffset] != 0;
}

/// The question of a record's bytes: up to its NUL, or the whole field.
inline std::string_view booth_bytes_question(const std::uint8_t* record) {
  const char* text = reinterpret_cast<const char*>(record);
  std::size_t length = 0;
  while (length < QuestionFieldSize && text[length] != '\0') ++length;
  return std::string_view(text, length);
}
