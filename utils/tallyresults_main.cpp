// tallyresults [options] [filename]: exit codes in results.h.
#include <string>
#include <vector>

#include "utils/console.h"
#include "utils/results.h"

int main(int argc, char** argv) {
  Console console = console_on_stdout();
  return run_tallyresults(console, std::vector<std::string>(argv, argv + argc));
}
