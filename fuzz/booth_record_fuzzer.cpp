// Booth records come from files that any program, an old version or a damaged
// disk may have written. Decoding must never read or write out of bounds, and
// a record read and written back must keep every byte the decoder does not
// have to repair (only an answer count outside 0..15 is repaired).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/booth_bytes.h"
#include "common/booth_record.h"
#include "common/little_endian.h"

namespace {

void check_field(const char* field, std::size_t disk_size) {
  // The in-memory field is one byte longer and that byte is always NUL.
  if (field[disk_size] != '\0') std::abort();
  if (field_text(field, disk_size).size() > disk_size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t in[BoothRecordSize] = {};
  std::memcpy(in, data, size < BoothRecordSize ? size : BoothRecordSize);

  const BoothRecord record = decode_booth(in);
  if (record.answer_count < 0 || record.answer_count > MaxAnswers) std::abort();
  check_field(record.question, QuestionFieldSize);
  for (const auto& answer : record.answers) check_field(answer, AnswerFieldSize);
  check_field(record.creator, CreatorFieldSize);

  std::uint8_t out[BoothRecordSize];
  encode_booth(record, out);
  const std::int16_t stored_count =
      static_cast<std::int16_t>(get_le16(in + BoothAnswerCountOffset));
  if (stored_count >= 0 && stored_count <= MaxAnswers) {
    if (std::memcmp(in, out, BoothRecordSize) != 0) std::abort();
  } else {
    // Everything but the repaired count survives.
    if (std::memcmp(in, out, BoothAnswerCountOffset) != 0) std::abort();
    if (std::memcmp(in + BoothVotesOffset, out + BoothVotesOffset,
                    BoothRecordSize - BoothVotesOffset) != 0) {
      std::abort();
    }
  }

  // A repaired record is stable: decoding what was written gives it again.
  std::uint8_t again[BoothRecordSize];
  encode_booth(decode_booth(out), again);
  if (std::memcmp(out, again, BoothRecordSize) != 0) std::abort();
  return 0;
}
