/*
 * Turns the bytes of a booth file into tallies, leaving out deleted records. The file is read
 * whole and closed before decoding starts, so it is not held open during the tally.
 */
#include "utils/results_read.h"

#include "common/booth_record.h"
#include "utils/shared_read.h"

std::vector<QuestionTally> results_of_booth_bytes(const std::string& bytes,
                                                  const CountedRecord& counted) {
  std::vector<QuestionTally> questions;
  std::int64_t count = booth_record_count(static_cast<std::int64_t>(bytes.size()));
  if (count > MaxBoothRecords) count = MaxBoothRecords;
  for (int n = 0; n < count; ++n) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data()) + n * BoothRecordSize;
    BoothRecord record = decode_booth(at);
    if (flag_set(record.deleted)) continue;
    // n is the position in the file, deleted records included: with record 1 deleted, the tallies
    // get 0 and 2.
    questions.push_back(tally_question(counted ? counted(record) : record, n));
  }
  return questions;
}

DosStatus read_results(const std::string& dos_name, int wait_seconds,
                       std::vector<QuestionTally>& questions, const CountedRecord& counted) {
  DosFile file;
  DosStatus status = open_shared_read(dos_name, file, wait_seconds);
  if (status != DosStatus::ok) return status;
  std::string bytes;
  const bool read = read_whole_file(file, bytes);
  dos_close(file);
  if (!read) return DosStatus::io_error;
  // Reached only after a complete read; on failure the caller's questions stay as they were.
  questions = results_of_booth_bytes(bytes, counted);
  return DosStatus::ok;
}
