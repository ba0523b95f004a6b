// For tests only: a function called after every step by which PACK changes a
// file or a name on the disk. A test ends the process there, as a kill or a
// power loss would, and checks what the next PACK makes of the files.
#pragma once

/// `step` counts the steps since the seam was set, from 1.
using PackStepSeam = void (*)(int step);

/// Sets the function (nullptr for none), restarts the count and returns the
/// previous function.
PackStepSeam pack_set_step_seam(PackStepSeam seam);

/// Called by PACK after each such step.
void pack_step_done();
