// tallybox: the voting-booth door. The BBS starts it with its switches; the
// call ends through the kit, which returns the errorlevel to the BBS.
#include <string>
#include <vector>

#include "common/open_wait.h"
#include "common/program_help.h"
#include "door/door_start.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (auto code = answer_help_or_version("tallybox", args)) return *code;
  run_door(args, open_wait_limit_seconds());
}
