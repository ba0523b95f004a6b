/*
 * Holds one function pointer for the whole program; vote_step calls it when set.
 */
#include "door/vote_seam.h"

namespace {

VoteStepSeam current_seam = nullptr;

}  // namespace

VoteStepSeam vote_set_step_seam(VoteStepSeam seam) {
  const VoteStepSeam previous = current_seam;
  current_seam = seam;
  return previous;
}

void vote_step(int step) {
  if (current_seam != nullptr) current_seam(step);
}
