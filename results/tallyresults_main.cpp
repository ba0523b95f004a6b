// tallyresults [options] [filename]: exit codes in results.h.
#include <string>
#include <vector>

#include "common/program_help.h"
#include "results/results.h"
#include "tools/tool_console.h"

// Help and version requests are answered first, from the arguments without the program name;
// run_tallyresults then gets all of argv, name included.
int main(int argc, char** argv) {
  if (auto code =
          answer_help_or_version("tallyresults", std::vector<std::string>(argv + 1, argv + argc)))
    return *code;
  ToolConsole console = console_on_stdout();
  return run_tallyresults(console, std::vector<std::string>(argv, argv + argc));
}
