// tallybox: the voting-booth door. The BBS starts it with its switches; the
// call ends through the kit, which returns the errorlevel to the BBS.
#include <string>
#include <vector>

#include "door/door_start.h"

int main(int argc, char** argv) {
  run_door(std::vector<std::string>(argv + 1, argv + argc));
}
