// For tests only: a function called after every step by which tallynet
// changes a file or a name on the disk (a booth record, the side file, an
// exchange file placed or removed). A test ends the process there, as a kill
// or a power loss would, and checks what the next run makes of the files.
#pragma once

/// `step` counts the steps since the seam was set, from 1.
using NetStepSeam = void (*)(int step);

/// Sets the function (nullptr for none), restarts the count and returns the
/// previous function.
NetStepSeam net_set_step_seam(NetStepSeam seam);

/// Called by tallynet after each such step.
void net_step_done();
