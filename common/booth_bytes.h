// Where a program looks inside a booth record's bytes without decoding it.
// PACK and RESET work on the bytes as they are on disk rather than through
// the codec, so that every byte they are not meant to change (texts, counts
// out of range, flag values other than 0 and 1) stays exactly as it was; the
// door's question list reads only the flag and the question of each record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/booth_record.h"

// The fields' offsets (the layout is drawn in booth_record.h).
constexpr std::size_t BoothQuestionOffset = 0;
constexpr std::size_t BoothAnswersOffset = 71;
constexpr std::size_t BoothAnswerCountOffset = 536;
constexpr std::size_t BoothVotesOffset = 538;  // `votes`[15], then `total_votes`
constexpr std::size_t BoothTotalVotesOffset = 568;
constexpr std::size_t BoothAllowAddOffset = 570;
constexpr std::size_t BoothMandatoryOffset = 571;
constexpr std::size_t BoothDeletedOffset = 572;
constexpr std::size_t BoothCreatorOffset = 573;
constexpr std::size_t BoothCreatedOffset = 609;
constexpr std::size_t BoothCountersSize = 2 * MaxAnswers + 2;

static_assert(BoothQuestionOffset + QuestionFieldSize == BoothAnswersOffset);
static_assert(BoothAnswersOffset + MaxAnswers * AnswerFieldSize == BoothAnswerCountOffset);
static_assert(BoothAnswerCountOffset + 2 == BoothVotesOffset);
static_assert(BoothVotesOffset + MaxAnswers * 2 == BoothTotalVotesOffset);
static_assert(BoothVotesOffset + BoothCountersSize == BoothAllowAddOffset);
static_assert(BoothTotalVotesOffset + 2 == BoothAllowAddOffset);
static_assert(BoothDeletedOffset + 1 == BoothCreatorOffset);
static_assert(BoothCreatorOffset + CreatorFieldSize == BoothCreatedOffset);
static_assert(BoothCreatedOffset + 4 == BoothRecordSize);
static_assert(BoothRecordSize == 613);

inline bool booth_bytes_deleted(const std::uint8_t* record) {
  return record[BoothDeletedOffset] != 0;
}

/// The question of a record's bytes: up to its NUL, or the whole field.
inline std::string_view booth_bytes_question(const std::uint8_t* record) {
  const char* text = reinterpret_cast<const char*>(record + BoothQuestionOffset);
  const void* nul = std::memchr(text, '\0', QuestionFieldSize);
  return std::string_view(text, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text)
                                    : QuestionFieldSize);
}
