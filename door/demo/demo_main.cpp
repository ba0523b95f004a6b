// tallybox-demo: makes a demonstration data directory on first run
// ($TALLY_DEMO_DIR, else ~/.tallybox-demo) and starts the door on it in
// local mode, so that the door can be tried without a BBS. Further
// arguments go to the door (for example -DEL or -NOQUE).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/demo_data.h"
#include "door/door_start.h"

int main(int argc, char** argv) {
  const std::string dir = demo_directory();
  std::string error;
  if (!make_demo_data(dir, error)) {
    std::fprintf(stderr, "tallybox-demo: %s\n", error.c_str());
    return 2;
  }
  // The door runs in the directory itself, so that neither the door's
  // upper-casing of -D nor its 79-character limit matters for the path.
  if (::chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "tallybox-demo: cannot enter %s\n", dir.c_str());
    return 2;
  }
  ::setenv("TALLY", ".", 1);
  std::vector<std::string> args = {"-LOCAL", "-DEL"};
  args.insert(args.end(), argv + 1, argv + argc);
  run_door(args);
}
