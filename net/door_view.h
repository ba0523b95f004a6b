// What the door knows of network polls, and all it knows: for one record of
// its booth file, whether it is a network question, whether it originates on
// this system, and the network's totals. Read from the side file, which holds
// only entries verified when they were imported, so the door needs no keys.
#pragma once

#include <cstdint>
#include <string>

#include "common/booth_record.h"
#include "common/limits.h"

struct NetworkTotals {
  bool network_question = false;  // the question travels the network
  bool originates_here = true;    // own answers and deletion belong here
  // This system's counts plus the latest of every other system.
  std::int64_t votes[MaxAnswers] = {};
  std::int64_t total_votes = 0;
};

/// The totals of `record` of base `base` in `data_dir`. A base without a side
/// file, or a question not in it (one added here since the last export), has
/// this system's counts only and originates here.
NetworkTotals network_totals(const std::string& data_dir, const std::string& base,
                             const BoothRecord& record);
