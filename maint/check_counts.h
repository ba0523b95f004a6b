// The check of every question's counter against the callers marked as
// having voted on it: on a board that is not networked every program keeps
// the two equal, so a difference is a lost vote, a vote counted twice or a
// mark on the wrong question.
#pragma once

#include <string>

#include "maint/check_finding.h"

/// Adds a finding for each whole record among the first 200 of the booth
/// file `booth_bytes` (named `booth_file`) whose total differs from the
/// number of whole records of `voter_bytes` with its mark set. A counter
/// held at its largest value (32767) is no finding when more are marked,
/// nor is a record whose counters do not add up (the booth checks say so).
void check_counts_against_marks(const std::string& booth_file, const std::string& booth_bytes,
                                const std::string& voter_bytes, CheckFindings& findings);
