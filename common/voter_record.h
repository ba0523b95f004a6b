// The voter file: one VoterRecord per caller, 236 bytes each, no header.
// Record i lies at byte i * 236.
//
//   offset size field
//        0   36 voter_name  char[36], NUL-terminated, at most 35 characters
//       36  200 voted       uint8[200]; voted[n] != 0: voted on booth record n
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/limits.h"
#include "common/record_text.h"

constexpr std::size_t VoterRecordSize = 236;
constexpr std::size_t VoterNameFieldSize = 36;

struct VoterRecord {
  char voter_name[VoterNameFieldSize + 1] = {};  // extra byte always NUL
  // Marks keep the byte of the file; any non-zero byte means voted.
  std::uint8_t voted[MaxBoothRecords] = {};
};

/// Writes the record's 236 bytes.
void encode_voter(const VoterRecord& record, std::uint8_t out[VoterRecordSize]);

/// Reads a record from 236 bytes; the name ends at the field's end when it
/// has no NUL.
VoterRecord decode_voter(const std::uint8_t in[VoterRecordSize]);

/// The number of whole records in a voter file of `file_length` bytes.
inline std::int64_t voter_record_count(std::int64_t file_length) {
  return file_length < 0 ? 0 : file_length / static_cast<std::int64_t>(VoterRecordSize);
}
