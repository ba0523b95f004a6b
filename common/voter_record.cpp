// VoterRecord to and from its 236 bytes.
#include "common/voter_record.h"

#include <cstring>

#include "common/record_bytes.h"

namespace {

constexpr std::size_t VoterNameOffset = 0;
constexpr std::size_t VotedOffset = 36;

static_assert(VoterNameOffset + VoterNameFieldSize == VotedOffset);
static_assert(VotedOffset + MaxBoothRecords == VoterRecordSize);
static_assert(VoterRecordSize == 236);

}  // namespace

void encode_voter(const VoterRecord& record, std::uint8_t out[VoterRecordSize]) {
  write_text_field(record.voter_name, VoterNameFieldSize, out + VoterNameOffset);
  std::memcpy(out + VotedOffset, record.voted, MaxBoothRecords);
}

VoterRecord decode_voter(const std::uint8_t in[VoterRecordSize]) {
  VoterRecord record;
  read_text_field(in + VoterNameOffset, VoterNameFieldSize, record.voter_name);
  // Marks keep their byte: a 2 written by some other tool stays a 2.
  std::memcpy(record.voted, in + VotedOffset, MaxBoothRecords);
  return record;
}
