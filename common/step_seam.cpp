/*
 * Calls an optional function at program steps, with one static slot per kind of run; named steps
 * leave the count alone.
 */
#include "common/step_seam.h"

namespace {

struct Seam {
  StepSeam function = nullptr;
  int steps_done = 0;
};

// Indexed by the StepsOf value, maint 0 to vote 2: a fourth kind needs a fourth slot.
Seam seams[3];

Seam& seam_of(StepsOf of) {
  return seams[static_cast<int>(of)];
}

}  // namespace

StepSeam set_step_seam(StepsOf of, StepSeam seam) {
  Seam& s = seam_of(of);
  const StepSeam previous = s.function;
  s.function = seam;
  s.steps_done = 0;
  return previous;
}

void step_done(StepsOf of) {
  Seam& s = seam_of(of);
  ++s.steps_done;
  if (s.function != nullptr) s.function(s.steps_done);
}

void step_reached(StepsOf of, int step) {
  const Seam& s = seam_of(of);
  if (s.function != nullptr) s.function(step);
}
