// tallyedit: the sysop's full-screen editor for booth files.
//   tallyedit [booth file]
// Exit codes: 0 at F10 or Q, 2 when a name input is broken off with Ctrl-C or
// F10 or the chooser's selection line with Ctrl-C, 3 when the booth file can
// be neither opened nor created.
#include <cstdio>
#include <string>
#include <vector>

#include "common/program_help.h"
#include "editor/startup.h"
#include "platform/screen/terminal_console.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (auto code = answer_help_or_version("tallyedit", args)) return *code;
  std::string error;
  std::unique_ptr<Console> console = open_terminal_console(TerminalOptions{}, error);
  if (!console) {
    std::fprintf(stderr, "tallyedit: %s\n", error.c_str());
    return 1;
  }
  Editor editor(*console);
  int code = run_editor(editor, args);
  console.reset();  // the terminal as it was, before the program ends
  if (!editor.sysop_note.empty())
    std::fprintf(stderr, "tallyedit: %s\n", editor.sysop_note.c_str());
  return code;
}
