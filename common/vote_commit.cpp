#include "common/vote_commit.h"

#include <cerrno>
#include <cstring>

#include "common/booth_open.h"
#include "common/step_seam.h"
#include "common/vote_intent.h"
#include "common/voter_file.h"

namespace {

constexpr std::int64_t booth_offset(int n) {
  return static_cast<std::int64_t>(n) * static_cast<std::int64_t>(BoothRecordSize);
}

bool read_booth_at(DosFile& file, int n, BoothRecord& record) {
  std::uint8_t bytes[BoothRecordSize];
  if (n < 0 || dos_read_at(file, booth_offset(n), bytes, sizeof bytes) != sizeof bytes) {
    return false;
  }
  record = decode_booth(bytes);
  return true;
}

bool same_question(const BoothRecord& a, const BoothRecord& b) {
  return field_text(a.question) == field_text(b.question) &&
         field_text(a.creator) == field_text(b.creator) && a.created == b.created;
}

// One more vote on a counter that cannot go past the largest value its two
// bytes hold: a full counter stays full rather than turning negative.
void count_one(std::int16_t& counter) {
  if (counter < INT16_MAX) ++counter;
}

// The record with the vote counted; false when the caller's own answer has
// no room.
bool counted(const VoteChoice& choice, BoothRecord& record) {
  int k = choice.answer_slot;
  if (!choice.own_answer.empty()) {
    if (record.answer_count >= MaxAnswers) return false;
    k = record.answer_count++;
    set_field_text(record.answers[k], choice.own_answer);
    record.votes[k] = 0;
  }
  count_one(record.votes[k]);
  count_one(record.total_votes);
  return true;
}

VoteFailure failure_of(const std::string& name, const char* operation, DosStatus status) {
  return VoteFailure{name, operation, status, errno};
}

// The voter file, opened before the hold (`voters`, unlocked, when it
// could be) and locked in it; opened again, and made again when it is gone,
// when the name no longer names what was opened (a PACK's commit, a RESET)
// or it was held.
DosStatus lock_voters(const BoardFiles& files, const OpenWait& wait, DosFile& voters) {
  if (voters.fd >= 0) {
    const DosStatus locked = dos_lock_opened(voters, files.voter);
    if (locked == DosStatus::ok) return locked;
    dos_close(voters);
  }
  return open_voters_for_vote(files.voter, wait, voters);
}

// The hold itself: the booth file open and locked, the voter file open but
// not yet locked.
VoteCommitted vote_in_hold(const VoteBoard& board, DosFile& booths, DosFile& voters, int n,
                           const VoteChoice& choice, BoothRecord& record, VoterRecord& caller,
                           std::int16_t& caller_at) {
  const BoardFiles& files = board.files;
  VoteCommitted committed;
  BoothRecord fresh;
  if (!read_booth_at(booths, n, fresh) || !same_question(fresh, record)) {
    // A PACK shortened the file below it, or moved another question here.
    dos_close(voters);
    committed.outcome = VoteOutcome::question_moved;
    return committed;
  }
  record = fresh;
  vote_step(VoteStep::question_read);
  // The voter file is locked once, inside the booth file's hold: its mark
  // is looked at before the count and set after it.
  if (const DosStatus opened = lock_voters(files, board.wait, voters); opened != DosStatus::ok) {
    committed.outcome = VoteOutcome::voters_not_opened;
    committed.failure = failure_of(files.voter, "open", opened);
    return committed;
  }
  // The caller's marks as the voter file holds them now: a RESET, RESTORE,
  // PACK or import since the list may have changed them, or cleared them.
  VoterRecord found;
  std::int64_t count = 0;
  std::int64_t at = locate_voter(voters, field_text(caller.voter_name), caller_at, found, count);
  if (at >= 0) {
    caller = found;
    caller_at = static_cast<std::int16_t>(at);
  } else {
    std::memset(caller.voted, 0, sizeof caller.voted);
  }
  vote_step(VoteStep::caller_found);
  if (caller.voted[n] != 0) {
    dos_close(voters);
    committed.outcome = VoteOutcome::voted_already;
    return committed;
  }
  VoterRecord marked = caller;
  if (at < 0) {
    // The sysop's RESET removed the file and other callers made a new one:
    // the caller gets a new record with this vote's mark, as a new caller
    // would, so that the vote just counted is not offered again. It lands
    // over a partial record at the end, if any.
    if (count >= MaxVoterRecords) {
      dos_close(voters);
      committed.outcome = VoteOutcome::voters_full;
      return committed;
    }
    marked = VoterRecord{};
    set_field_text(marked.voter_name, field_text(caller.voter_name));
    at = count;
  }
  const BoothRecord before = record;
  if (!counted(choice, record)) {
    dos_close(voters);
    record = before;
    committed.outcome = VoteOutcome::answers_full;
    return committed;
  }
  const int vote_record = board.kept_record != nullptr
                              ? open_vote_record(files.vote_intent, *board.kept_record)
                              : open_vote_record(files.vote_intent);
  bool taken_back = false;
  const VoteWritten written =
      write_vote(vote_record, booths, voters,
                 make_vote_intent(n, at, caller.voter_name, before, record), marked, taken_back);
  // A record opened by name is closed again; a kept one stays the door's.
  if (board.kept_record == nullptr && vote_record >= 0) close_vote_record(vote_record);
  switch (written) {
    case VoteWritten::whole:
    case VoteWritten::done_not_kept:
      caller = marked;
      caller_at = static_cast<std::int16_t>(at);
      committed.outcome = VoteOutcome::counted;
      if (written == VoteWritten::done_not_kept) {
        committed.intent_pending = true;
        committed.failure = failure_of(files.vote_intent, "write to", DosStatus::io_error);
      }
      return committed;
    case VoteWritten::no_intent:
      record = before;
      committed.outcome = VoteOutcome::booths_not_written;
      committed.failure = failure_of(files.vote_intent, "write to", DosStatus::io_error);
      return committed;
    case VoteWritten::count_failed:
      committed.outcome = VoteOutcome::booths_not_written;
      committed.failure = failure_of(files.booth, "write to", DosStatus::io_error);
      return committed;
    case VoteWritten::mark_refused:
      if (taken_back) record = before;
      committed.outcome = VoteOutcome::mark_not_written;
      committed.taken_back = taken_back;
      committed.failure = failure_of(files.voter, "write to", DosStatus::io_error);
      return committed;
  }
  return committed;
}

}  // namespace

VoteCommitted commit_vote(const VoteBoard& board, int n, const VoteChoice& choice,
                          BoothRecord& record, VoterRecord& caller, std::int16_t& caller_at) {
  vote_step(VoteStep::nothing_held);
  // Opened before the booth file's hold, so that the open's own system calls
  // keep no other node waiting; locked only inside it (the voter file's lock
  // is never taken without the booth file's).
  DosFile voters;
  dos_open(board.files.voter, "r+b", voters, false);
  DosFile booths;
  const BoothOpened opened =
      open_booth_file(board.files, BoothUse::change, board.wait, booths, board.kept_record);
  VoteCommitted committed;
  if (!opened.ok()) {
    dos_close(voters);
    committed.settled = opened.settled;
    committed.refusal = opened.refusal;
    committed.outcome =
        opened.refusal.empty() ? VoteOutcome::booths_not_opened : VoteOutcome::pair_unusable;
    committed.failure = failure_of(board.files.booth, "open", opened.status);
    return committed;
  }
  if (board.holding != nullptr) *board.holding = &booths;
  committed = vote_in_hold(board, booths, voters, n, choice, record, caller, caller_at);
  dos_close(voters);  // closed already, but for a vote that stopped early
  committed.settled = opened.settled;
  if (board.holding != nullptr) *board.holding = nullptr;
  // The close reports a count the disk could not take.
  if (dos_close(booths) != DosStatus::ok && committed.outcome == VoteOutcome::counted) {
    committed.outcome = VoteOutcome::booths_not_written;
    committed.failure = failure_of(board.files.booth, "write to", DosStatus::io_error);
  }
  return committed;
}
