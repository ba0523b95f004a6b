// The questions whose results the exports show, read from a booth file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/booth_record.h"
#include "platform/dos_status.h"
#include "results/question_tally.h"

/// Reads the booth file `dos_name` under the reader's share lock (waiting up
/// to `wait_seconds` for a writer), and fills `questions` with the tally of
/// every whole record among the first 200 (the questions callers can reach)
/// that is not deleted, in file order. The voter file is never opened: the
/// results are the counts alone. Returns ok, not_found, access_denied (still
/// held after the wait) or io_error. `counted`, when given, turns each
/// record into the one whose counts are shown (a network question's totals).
using CountedRecord = std::function<BoothRecord(const BoothRecord&)>;
DosStatus read_results(const std::string& dos_name, int wait_seconds,
                       std::vector<QuestionTally>& questions, const CountedRecord& counted = {});

/// The same from the bytes of a booth file.
std::vector<QuestionTally> results_of_booth_bytes(const std::string& bytes,
                                                  const CountedRecord& counted = {});
