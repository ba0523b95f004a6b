/*
 * Counts the steps reported to it and hands each number to the function set, if any.
 */
#include "net/net_seam.h"

namespace {

NetStepSeam current_seam = nullptr;
int steps_done = 0;

}  // namespace

NetStepSeam net_set_step_seam(NetStepSeam seam) {
  NetStepSeam previous = current_seam;
  current_seam = seam;
  steps_done = 0;
  return previous;
}

void net_step_done() {
  ++steps_done;
  if (current_seam != nullptr) current_seam(steps_done);
}
