// Voter records: a name of 36 bytes (perhaps without its NUL) and 200 marks.
// Every byte survives a read and a write back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/voter_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t in[VoterRecordSize] = {};
  std::memcpy(in, data, size < VoterRecordSize ? size : VoterRecordSize);

  const VoterRecord record = decode_voter(in);
  if (record.voter_name[VoterNameFieldSize] != '\0') std::abort();
  if (field_text(record.voter_name).size() > VoterNameFieldSize) std::abort();

  std::uint8_t out[VoterRecordSize];
  encode_voter(record, out);
  if (std::memcmp(in, out, VoterRecordSize) != 0) std::abort();
  return 0;
}
