// tallyupgrade [filename]: exit codes in upgrade.h.
#include <string>
#include <vector>

#include "common/program_help.h"
#include "tools/tool_console.h"
#include "upgrade/upgrade.h"

int main(int argc, char** argv) {
  // Help and version requests end here, before the console is cleared or a file opened. The
  // program's path stays in the later call because the filename is read from args[1].
  if (auto code =
          answer_help_or_version("tallyupgrade", std::vector<std::string>(argv + 1, argv + argc)))
    return *code;
  ToolConsole console = console_on_stdout();
  return run_tallyupgrade(console, std::vector<std::string>(argv, argv + argc));
}
