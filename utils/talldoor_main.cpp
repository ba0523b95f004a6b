// talldoor [path\]DOOR.SYS string: exit codes in door_sys_edit.h.
#include <string>
#include <vector>

#include "utils/console.h"
#include "utils/door_sys_edit.h"

int main(int argc, char** argv) {
  Console console = console_on_stdout();
  return run_talldoor(console, std::vector<std::string>(argv, argv + argc));
}
