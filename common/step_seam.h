// For tests only: a function called at every step by which a program changes
// a file or a name on the disk, so that a test can let another program act
// there, or end the process there as a kill or a power loss would, and check
// what the next run makes of the files. Each kind of run keeps its own seam
// and count, so that a seam set for one never sees another's steps.
#pragma once

enum class StepsOf {
  maint,  // tallymaint: PACK, RESET, RESTORE and the backup, counted
  net,    // tallynet's import and export (a booth record, the side file, an
          // exchange file placed or removed), counted
  vote,   // the door's vote, at its named steps (VoteStep below)
};

/// The steps of one vote (common/vote_commit.h), in their order.
enum class VoteStep {
  nothing_held = 1,  // before the vote takes the booth file
  question_read,     // the booth file held, the question read afresh
  caller_found,      // the voter file open (made again when it was gone), the caller found
  intent_written,    // the vote's intent written beside the pair, nothing else yet
  counted,           // the count written
  marked,            // the mark written (or the count taken back), the intent still pending
  done,              // the intent marked done, the booth file still held
};
inline constexpr VoteStep VoteSteps[] = {VoteStep::nothing_held, VoteStep::question_read,
                                         VoteStep::caller_found, VoteStep::intent_written,
                                         VoteStep::counted,      VoteStep::marked,
                                         VoteStep::done};

/// `step` counts the steps since the seam was set, from 1, or is the
/// numbered step reached.
using StepSeam = void (*)(int step);

/// Sets the function of `of` (nullptr for none), restarts its count and
/// returns the previous function.
StepSeam set_step_seam(StepsOf of, StepSeam seam);

/// Called after each counted step of `of`.
void step_done(StepsOf of);

/// Called at the numbered step `step` of `of`.
void step_reached(StepsOf of, int step);

// The names by which each program and its tests call the seam.
using MaintStepSeam = StepSeam;
using NetStepSeam = StepSeam;
using VoteStepSeam = StepSeam;
inline MaintStepSeam maint_set_step_seam(MaintStepSeam seam) {
  return set_step_seam(StepsOf::maint, seam);
}
inline void maint_step_done() {
  step_done(StepsOf::maint);
}
inline NetStepSeam net_set_step_seam(NetStepSeam seam) {
  return set_step_seam(StepsOf::net, seam);
}
inline void net_step_done() {
  step_done(StepsOf::net);
}
inline VoteStepSeam vote_set_step_seam(VoteStepSeam seam) {
  return set_step_seam(StepsOf::vote, seam);
}
inline void vote_step(VoteStep step) {
  step_reached(StepsOf::vote, static_cast<int>(step));
}
