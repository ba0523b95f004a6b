// tallymaint PACK|RESET|CHECK [filename], RESTORE [n] [filename]: exit codes in maint_command.h.
#include <string>
#include <vector>

#include "common/program_help.h"
#include "maint/maint.h"
#include "tools/tool_console.h"

int main(int argc, char** argv) {
  if (auto code =
          answer_help_or_version("tallymaint", std::vector<std::string>(argv + 1, argv + argc)))
    return *code;
  ToolConsole console = console_on_stdout();
  // Run from cron or a script: a log, whose lines want their dates.
  console.dated = !console.terminal;
  return run_tallymaint(console, std::vector<std::string>(argv, argv + argc));
}
