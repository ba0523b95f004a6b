// tallymaint PACK|RESET [filename]: exit codes in maint_names.h.
#include <string>
#include <vector>

#include "utils/console.h"
#include "utils/maint.h"

int main(int argc, char** argv) {
  Console console = console_on_stdout();
  return run_tallymaint(console, std::vector<std::string>(argv, argv + argc));
}
