// For tests only: a function called at each step of a vote, so that a test
// can let a sysop's tool act there, or end the door there as a kill would.
//   1  before the vote takes the booth file (nothing held)
//   2  the booth file held, the question read afresh
//   3  the voter file open (made again when it was gone), the caller found
//   4  the vote's intent written beside the pair, nothing else yet
//   5  the count written
//   6  the mark written (or the count taken back), the intent still there
//   7  the intent removed, the booth file still held
#pragma once

using VoteStepSeam = void (*)(int step);

/// Sets the function (nullptr for none) and returns the previous one.
VoteStepSeam vote_set_step_seam(VoteStepSeam seam);

/// Called by the vote at each step above.
void vote_step(int step);
