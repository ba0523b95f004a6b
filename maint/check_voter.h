// The checks of a voter file's bytes against its booth file.
#pragma once

#include <cstdint>
#include <string>

#include "maint/check_finding.h"

/// Adds to `findings` every fault of the voter file `bytes` (named `file`)
/// beside a booth file of `booth_records` whole records: a name that an
/// earlier record already has, marks for booth positions at or beyond
/// `booth_records`, a partial record at the end. Each fault once, in file
/// order. No finding names a caller: records are told by their numbers.
void check_voter_bytes(const std::string& file, const std::string& bytes,
                       std::int64_t booth_records, CheckFindings& findings);
