/*
 * Holds one process-wide callback and counter; the count rises before the call, so the first step
 * reports 1.
 */
#include "maint/pack_seam.h"

namespace {

PackStepSeam current_seam = nullptr;
int steps_done = 0;

}  // namespace

PackStepSeam pack_set_step_seam(PackStepSeam seam) {
  PackStepSeam previous = current_seam;
  current_seam = seam;
  steps_done = 0;
  return previous;
}

void pack_step_done() {
  ++steps_done;
  if (current_seam != nullptr) current_seam(steps_done);
}
