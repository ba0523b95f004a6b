// One vote as one transaction: the booth file held exclusively, the question
// read again and checked, the caller's record found under the same hold,
// then the journal's writes (common/vote_intent.h: the intent, the count,
// the mark or the count taken back, the intent marked done), before the
// booth file is let go. Its steps, in order, are VoteStep
// (common/step_seam.h); what it came to is a VoteOutcome, which the program
// turns into its own messages.
//
// The vote goes ahead only when record n is still the question the caller
// picked (text, creator, creation time) and the caller's mark for it is
// still clear, as read under the lock: a PACK while the voting screen was up
// may have moved another question, perhaps one the caller voted on, to
// position n. A count is stored only with its mark: a voter file that is
// gone is made again and the caller registered in it; one that cannot be
// opened stops the vote before the count; a mark that cannot be written
// takes the count back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/board_files.h"
#include "common/booth_record.h"
#include "common/open_wait.h"
#include "common/voter_record.h"
#include "platform/dos_file.h"
#include "platform/fixed_record_file.h"

/// What the caller chose: an answer, or an answer of their own to add.
struct VoteChoice {
  int answer_slot = 0;
  std::string own_answer;  // when not empty, added and voted for
};

enum class VoteOutcome {
  counted,             // counted with its mark
  question_moved,      // record n is another question now, or gone: nothing written
  voted_already,       // the caller's mark is set already: nothing written
  answers_full,        // no room for the caller's own answer: nothing written
  pair_unusable,       // a leftover stops the database (see `refusal`)
  booths_not_opened,   // the booth file could not be opened
  booths_not_written,  // the intent or the count could not be written: the
                       // vote not counted, or finished by the next program
  voters_not_opened,   // the voter file could not be opened: nothing written
  voters_full,         // no room for the caller's new record: nothing written
  mark_not_written,    // the mark could not be stored: the count taken back
                       // (see `taken_back`)
};

/// A file operation that failed, for the sysop's note.
struct VoteFailure {
  std::string name;
  const char* operation = "";  // "open", "write to"
  DosStatus status = DosStatus::ok;
  int error = 0;  // errno at the failure
};

struct VoteCommitted {
  VoteOutcome outcome = VoteOutcome::booths_not_opened;
  bool taken_back = true;            // mark_not_written: false when the count stays,
                                     // its intent pending for the next program
  bool intent_pending = false;       // counted: the intent could not be marked done
  VoteFailure failure;               // the failed operation, when one failed
  std::vector<std::string> settled;  // leftovers the open settled, for the sysop
  std::string refusal;               // pair_unusable: why
};

/// The board a vote is cast on: its names, the vote record a door keeps
/// open from vote to vote (none: opened by name), how it waits for a held
/// file, and where it shows the booth file it holds (so that a program that
/// ends the run from its wait's step can close it first).
struct VoteBoard {
  const BoardFiles& files;
  KeptFixedRecord* kept_record = nullptr;
  const OpenWait& wait;
  DosFile** holding = nullptr;
};

/// Casts the vote of the caller whose record is `caller` (found at
/// `caller_at` before) on booth record `n`, as `record` showed it. On return
/// `record` is the record as the vote left it (as read when nothing was
/// written), and `caller` and `caller_at` the caller's record as the voter
/// file holds it now (marks cleared when the caller is no longer in it).
VoteCommitted commit_vote(const VoteBoard& board, int n, const VoteChoice& choice,
                          BoothRecord& record, VoterRecord& caller, std::int16_t& caller_at);
