// Finishing a vote that a door left half done (common/vote_intent.h), by the
// program that next holds the booth file's exclusive lock, before it reads
// anything. Right whether the door stopped before, between or after its two
// writes, and when the finishing itself is stopped and done again:
//
//   booth record n    caller's mark   done
//   as before         clear           the count written, then the mark
//   as after          clear           the mark
//   as after          set             nothing
//   anything else, or as before with the mark already set:
//                     the record is no proof of what happened: nothing is
//                     changed, and the intent is moved aside
//
// The caller's record is looked for where the door found it, then by name;
// a caller no longer in the voter file (or a voter file that is gone) gets a
// new record with the mark, as the door would have given. A mark that cannot
// be stored takes the count back. The intent is marked done only after both.
#pragma once

#include <string>

#include "common/board_files.h"
#include "common/open_wait.h"
#include "platform/dos_file.h"

enum class Replayed {
  done,       // the vote is whole (or was never counted); the intent marked done
  not_proof,  // not ours, or no longer the pair it was written for: move aside
  failed,     // a read or write failed: nothing more is done, the intent stays
};

/// Finishes the vote of the intent at files.vote_intent on the booth file
/// `held` (open "r+b" and locked), waiting for the voter file as `wait` says. `line` receives what
/// was done (or why the intent is no proof, or what failed), for the sysop.
Replayed replay_vote_intent(const BoardFiles& files, DosFile& held, const OpenWait& wait,
                            std::string& line);

/// What the intent at files.vote_intent would come to, without changing
/// anything (for CHECK): `proof` false when it is no proof (see above).
std::string describe_vote_intent(const BoardFiles& files, bool& proof);
