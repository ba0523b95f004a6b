/*
 * Turns a booth file into a list of question tallies. read_results opens the file through the
 * shared booth opener, copies it into memory, closes it and hands the bytes to
 * results_of_booth_bytes, which decodes them record by record. The caller's list is replaced only
 * on success; every earlier return leaves it untouched.
 */
#include "results/results_read.h"

#include <cstdio>

#include "common/board_files.h"
#include "common/booth_open.h"
#include "common/booth_record.h"
#include "tools/shared_read.h"

std::vector<QuestionTally> results_of_booth_bytes(const std::string& bytes,
                                                  const CountedRecord& counted) {
  std::vector<QuestionTally> questions;
  std::int64_t count = booth_record_count(static_cast<std::int64_t>(bytes.size()));
  if (count > MaxBoothRecords) count = MaxBoothRecords;
  for (int n = 0; n < count; ++n) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data()) + n * BoothRecordSize;
    BoothRecord record = decode_booth(at);
    // A skipped record still uses up its n, so positions stay file indexes: with record 1 deleted,
    // the second tally has position 2.
    if (flag_set(record.deleted)) continue;
    questions.push_back(tally_question(counted ? counted(record) : record, n));
  }
  return questions;
}

DosStatus read_results(const std::string& dos_name, int wait_seconds,
                       std::vector<QuestionTally>& questions, const CountedRecord& counted) {
  // The way every program takes into the booth file: a booth file an
  // interrupted PACK left short is put right before it is read.
  OpenWait wait;
  wait.limit_seconds = wait_seconds;
  DosFile file;
  const BoothOpened opened = open_booth_file(board_files(dos_name, sibling_name(dos_name, ".USR")),
                                             BoothUse::read, wait, file);
  for (const std::string& line : opened.settled)
    std::fprintf(stderr, "tallyresults: %s\n", line.c_str());
  if (!opened.refusal.empty()) {
    std::fprintf(stderr, "tallyresults: %s\n", opened.refusal.c_str());
    return DosStatus::access_denied;
  }
  if (opened.status != DosStatus::ok) return opened.status;
  std::string bytes;
  const bool read = read_whole_file(file, bytes);
  // Closed before the outcome is looked at, so a failed read gives up the share lock too.
  dos_close(file);
  if (!read) return DosStatus::io_error;
  questions = results_of_booth_bytes(bytes, counted);
  return DosStatus::ok;
}
