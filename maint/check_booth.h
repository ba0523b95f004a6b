// The checks of a booth file's bytes: what no program of the system writes.
#pragma once

#include <string>

#include "maint/check_finding.h"

/// Adds to `findings` every fault of the booth file `bytes` (named `file`):
/// a length that is not a whole number of records, text fields without a
/// NUL, answer_count outside 0..15, negative counts, votes that do not add up
/// to total_votes, flag bytes other than 0 and 1, records beyond the 200th.
/// Each fault once, in file order.
void check_booth_bytes(const std::string& file, const std::string& bytes, CheckFindings& findings);
