// One vote exactly as the voting screen casts it, without the screen
// (common/vote_commit.h): the booth file held, the record read afresh and
// checked to be still the question `seen`, the caller's record found in the
// voter file under the same hold, the intent, the count, the mark and the
// intent marked done, before the booth file is let go.
#pragma once

#include <cstdint>
#include <string>

#include "common/board_files.h"
#include "common/booth_record.h"
#include "common/vote_commit.h"
#include "common/voter_record.h"
#include "platform/fixed_record_file.h"

inline bool door_vote(const BoardFiles& files, KeptFixedRecord& kept, int n,
                      const BoothRecord& seen, int k, VoterRecord& voter, std::int16_t& voter_index,
                      const OpenWait& policy) {
  BoothRecord record = seen;
  VoteChoice choice;
  choice.answer_slot = k;
  const VoteBoard board{files, &kept, policy, nullptr};
  return commit_vote(board, n, choice, record, voter, voter_index).outcome == VoteOutcome::counted;
}
