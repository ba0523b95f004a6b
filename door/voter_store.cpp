/*
 * Finds a caller's record in the voter file, or appends one for a new caller, and reads it again
 * later in the call. Both operations open the file, search it and close it before returning, and
 * both hand back the record with its position. The outputs that the caller relies on are replaced
 * only after success, except that a search may use the record it is given.
 */
#include "door/voter_store.h"

#include "common/voter_file.h"

namespace {

constexpr std::int64_t record_offset(std::int64_t i) {
  return i * static_cast<std::int64_t>(VoterRecordSize);
}

}  // namespace

VoterStatus register_voter_record(const std::string& file_name, const std::string& caller_name,
                                  VoterRecord& record, std::int16_t& voter_index,
                                  const OpenWait& policy) {
  DosFile file;
  if (shared_open(file_name, "a+b", file, policy) != DosStatus::ok) {
    return VoterStatus::open_failed;
  }
  // The name as it would be stored: cut to the field, so that a long name
  // finds the record it was registered under.
  VoterRecord fresh;
  set_field_text(fresh.voter_name, caller_name);
  std::int64_t count = 0;
  const std::int64_t found = find_voter(file, field_text(fresh.voter_name), record, count);
  if (found >= 0) {
    dos_close(file);
    voter_index = static_cast<std::int16_t>(found);
    return VoterStatus::ok;
  }
  // Tested only after the search, so a full file still admits the callers it already holds.
  if (count >= MaxVoterRecords) {
    dos_close(file);
    return VoterStatus::full;
  }
  // Writes of an "a+b" file go to the end: cut off a partial record first.
  bool written = true;
  const std::int64_t length = dos_file_length(file);
  if (length < 0) written = false;
  // With one whole record and 100 stray bytes the length is 336 and record_offset(1) is 236, so
  // the file is cut to 236 and the new record starts there.
  if (written && length != record_offset(count)) written = dos_truncate(file, record_offset(count));
  std::uint8_t bytes[VoterRecordSize];
  encode_voter(fresh, bytes);
  if (written) written = dos_write(file, bytes, sizeof bytes) == sizeof bytes;
  // A failed close also counts as a failed write, since buffered bytes may not have reached the
  // file.
  if (dos_close(file) != DosStatus::ok) written = false;
  if (!written) {
    note_data_file_failure(file_name, "write to");
    return VoterStatus::write_short;
  }
  record = fresh;
  voter_index = static_cast<std::int16_t>(count);
  return VoterStatus::ok;
}

VoterStatus load_voter_record(const std::string& file_name, VoterRecord& record,
                              std::int16_t& voter_index, const OpenWait& policy) {
  DosFile file;
  if (const DosStatus opened = shared_open(file_name, "rb", file, policy);
      opened != DosStatus::ok) {
    return opened == DosStatus::not_found ? VoterStatus::not_found : VoterStatus::open_failed;
  }
  VoterRecord fresh;
  std::int64_t count = 0;
  // Reads into `fresh`, so that the caller's copy stays as it was when nothing is found.
  const std::int64_t at =
      locate_voter(file, field_text(record.voter_name), voter_index, fresh, count);
  dos_close(file);
  if (at < 0) return VoterStatus::not_found;
  record = fresh;
  voter_index = static_cast<std::int16_t>(at);
  return VoterStatus::ok;
}
