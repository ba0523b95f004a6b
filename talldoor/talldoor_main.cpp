// talldoor [path\]DOOR.SYS string: exit codes in door_sys_edit.h.
#include <string>
#include <vector>

#include "common/program_help.h"
#include "talldoor/door_sys_edit.h"
#include "tools/tool_console.h"

int main(int argc, char** argv) {
  // A help or version request ends the run here, before the console is made.
  if (auto code =
          answer_help_or_version("talldoor", std::vector<std::string>(argv + 1, argv + argc)))
    return *code;
  ToolConsole console = console_on_stdout();
  // Unlike the check above, this list keeps argv[0], so user arguments start at index 1.
  return run_talldoor(console, std::vector<std::string>(argv, argv + argc));
}
