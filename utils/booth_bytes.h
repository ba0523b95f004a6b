// Where tallymaint looks inside a booth record. PACK and RESET work on the
// record's bytes as they are on disk rather than through the codec, so that
// every byte they are not meant to change (texts, counts out of range, flag
// values other than 0 and 1) stays exactly as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/booth_record.h"

constexpr std::size_t BoothDeletedOffset = 572;  // the `deleted` flag byte
constexpr std::size_t BoothVotesOffset = 538;    // `votes`[15], then `total_votes`
constexpr std::size_t BoothCountersSize = 2 * MaxAnswers + 2;
static_assert(BoothVotesOffset + BoothCountersSize == 570);
static_assert(BoothDeletedOffset < BoothRecordSize);

inline bool booth_bytes_deleted(const std::uint8_t* record) {
  return record[BoothDeletedOffset] != 0;
}
