// Placeholder until the ncursesw presenter lands: no terminal console yet.
#include "platform/screen/terminal_console.h"

std::unique_ptr<Console> open_terminal_console(const TerminalOptions&, std::string& error) {
  error = "the terminal console is not built yet";
  return nullptr;
}
