// tallymaint with its step seam wired to the command line, for tests that let
// other programs act while a PACK, RESET or RESTORE is stopped after one of
// its steps, or that kill it there (RESTORE takes its [n] as usual):
//   tallymaint-seamed stop K PACK|RESET [filename]   SIGSTOP after step K
//   tallymaint-seamed kill K PACK|RESET [filename]   SIGKILL after step K
//   tallymaint-seamed count 0 PACK|RESET [filename]  runs whole
// On a normal end it writes "steps N" to standard error.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/step_seam.h"
#include "maint/maint.h"
#include "tools/tool_console.h"

namespace {

int seam_step = 0;
int seam_signal = 0;
int steps_seen = 0;

void at_step(int step) {
  steps_seen = step;
  if (step == seam_step && seam_signal != 0) raise(seam_signal);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s stop|kill|count K PACK|RESET [filename]\n", argv[0]);
    return 64;
  }
  if (std::strcmp(argv[1], "stop") == 0) seam_signal = SIGSTOP;
  if (std::strcmp(argv[1], "kill") == 0) seam_signal = SIGKILL;
  seam_step = std::atoi(argv[2]);
  maint_set_step_seam(at_step);
  std::vector<std::string> args = {argv[0]};
  for (int i = 3; i < argc; ++i) args.push_back(argv[i]);
  ToolConsole console = console_capture();
  const int code = run_tallymaint(console, args);
  std::fprintf(stderr, "steps %d\n", steps_seen);
  return code;
}
