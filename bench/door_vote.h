// One vote exactly as the voting screen counts it, without the screen: the
// booth record read afresh (and checked to be still the question `seen`, as
// the caller saw it before voting), one more vote for answer k, written back,
// and
// while the booth file is still held, the caller's mark for question n set
// in the voter record as the file holds it now. Two locked opens in all.
#pragma once

#include <cstdint>
#include <string>

#include "common/booth_record.h"
#include "common/voter_record.h"
#include "door/booth_store.h"
#include "door/voter_store.h"

inline bool door_vote(const std::string& booths, const std::string& voters, int n,
                      const BoothRecord& seen, int k, VoterRecord& voter, std::int16_t& voter_index,
                      const OpenWait& policy) {
  BoothRecord record = seen;
  auto change = [k](BoothRecord& fresh) {
    ++fresh.votes[k];
    ++fresh.total_votes;
    return true;
  };
  VoterStatus marked = VoterStatus::open_failed;
  auto mark = [&](DosFile&) { marked = save_voter_mark(voters, n, voter, voter_index, policy); };
  return update_booth_record(booths, n, record, change, policy, mark) == BoothStatus::ok &&
         marked == VoterStatus::ok;
}
