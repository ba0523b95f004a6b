#include "door/voter_store.h"

#include <cstdio>
#include <vector>

namespace {

constexpr std::int64_t record_offset(std::int64_t i) {
  return i * static_cast<std::int64_t>(VoterRecordSize);
}

// Records are read a block at a time: a full file is 30000 records, read at
// the start of every call.
constexpr std::size_t RecordsPerBlock = 256;

}  // namespace

VoterStatus register_voter_record(const std::string& file_name, const std::string& caller_name,
                                  VoterRecord& record, std::int16_t& voter_index,
                                  const SharedOpenPolicy& policy) {
  DosFile file;
  if (shared_open(file_name, "a+b", file, policy) != DosStatus::ok) {
    return VoterStatus::open_failed;
  }
  // The name as it would be stored: cut to the field, so that a long name
  // finds the record it was registered under.
  VoterRecord fresh;
  set_field_text(fresh.voter_name, caller_name);
  const std::string_view wanted = field_text(fresh.voter_name);

  std::vector<std::uint8_t> block(RecordsPerBlock * VoterRecordSize);
  std::int64_t count = 0;
  bool at_end = !dos_seek(file, 0, SEEK_SET);
  while (!at_end && count < MaxVoterRecords) {
    const std::size_t got = dos_read(file, block.data(), block.size());
    if (got < block.size()) at_end = true;
    for (std::size_t i = 0; i + VoterRecordSize <= got && count < MaxVoterRecords;
         i += VoterRecordSize) {
      VoterRecord candidate = decode_voter(block.data() + i);
      if (field_text(candidate.voter_name) == wanted) {
        record = candidate;
        voter_index = static_cast<std::int16_t>(count);
        dos_close(file);
        return VoterStatus::ok;
      }
      ++count;
    }
  }
  if (count >= MaxVoterRecords) {
    dos_close(file);
    return VoterStatus::full;
  }
  // Writes of an "a+b" file go to the end: cut off a partial record first.
  bool written = true;
  const std::int64_t length = dos_file_length(file);
  if (length < 0) written = false;
  if (written && length != record_offset(count)) written = dos_truncate(file, record_offset(count));
  std::uint8_t bytes[VoterRecordSize];
  encode_voter(fresh, bytes);
  if (written) written = dos_write(file, bytes, sizeof bytes) == sizeof bytes;
  if (dos_close(file) != DosStatus::ok) written = false;
  if (!written) return VoterStatus::write_short;
  record = fresh;
  voter_index = static_cast<std::int16_t>(count);
  return VoterStatus::ok;
}

VoterStatus save_voter_record(const std::string& file_name, const VoterRecord& record,
                              std::int16_t voter_index, const SharedOpenPolicy& policy) {
  DosFile file;
  if (shared_open(file_name, "r+b", file, policy) != DosStatus::ok) {
    return VoterStatus::open_failed;
  }
  std::uint8_t bytes[VoterRecordSize];
  encode_voter(record, bytes);
  bool written = dos_seek(file, record_offset(voter_index), SEEK_SET) &&
                 dos_write(file, bytes, sizeof bytes) == sizeof bytes;
  if (dos_close(file) != DosStatus::ok) written = false;
  return written ? VoterStatus::ok : VoterStatus::write_short;
}
