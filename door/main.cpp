// tallybox: the voting-booth door. The BBS starts it with its switches; the
// call ends through the kit, which returns the errorlevel to the BBS.
#include <cstdlib>
#include <string>
#include <vector>

#include "door/door_start.h"
#include "door/open_wait.h"

int main(int argc, char** argv) {
  run_door(std::vector<std::string>(argv + 1, argv + argc),
           open_wait_seconds(std::getenv("TALLY_OPEN_WAIT")));
}
