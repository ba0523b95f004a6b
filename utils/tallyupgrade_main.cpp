// tallyupgrade [filename]: exit codes in upgrade.h.
#include <string>
#include <vector>

#include "utils/console.h"
#include "utils/upgrade.h"

int main(int argc, char** argv) {
  Console console = console_on_stdout();
  return run_tallyupgrade(console, std::vector<std::string>(argv, argv + argc));
}
