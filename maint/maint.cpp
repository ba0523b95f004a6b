// tallymaint's start-up, its choice of job and the exit step that runs at
// every end.
#include "maint/maint.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

#include "common/multitasker.h"
#include "maint/check.h"
#include "maint/list_backups.h"
#include "maint/maint_command.h"
#include "maint/pack.h"
#include "maint/reset.h"
#include "maint/restore.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_dir.h"
#include "platform/dos_env.h"

namespace {

void write_usage(ToolConsole& console, const std::string& program) {
  console_colour(console, pc_light_red);
  console_write(console, "\n\r " CP437_SQUARE " Invalid Command Line Processor");
  console_colour(console, pc_yellow);
  console_printf(console, "\n\r " CP437_SQUARE " Usage: %s [parameter] [filename]",
                 program.c_str());
  console_colour(console, pc_white);
  console_write(console, "\n\r\n\r " CP437_SQUARE
                         " parameter:   PACK   -  Pack the Voting Booth and User Database");
  console_write(console,
                "\n\r               RESET   -  Reset the voting counter in the Database\n\r");
  console_write(console,
                "               CHECK   -  Check the Database, changing nothing\n\r"
                "             RESTORE   -  RESTORE [n] [filename]: put back backup n (1 the\n\r"
                "                          newest) that PACK or RESET made\n\r"
                "                LIST   -  List the backups with their dates and sizes\n\r");
}

// The data directory from TALLY, else tally; without either the current one.
// A value that names no directory stops the run: working in the current
// directory instead would pack or reset whatever board happens to lie there.
bool enter_data_directory(ToolConsole& console) {
  const char* variable = "TALLY";
  std::optional<std::string> value = dos_getenv(variable);
  if (!value) {
    variable = "tally";
    value = dos_getenv(variable);
  }
  if (!value) {
    // Named, so that a sysop told of no board knows where it was looked for.
    console_printf(console, "\n\r " CP437_SQUARE " No Environment found, use default directory %s",
                   dos_current_directory().c_str());
    return true;
  }
  std::string directory = *value;
  for (char& c : directory) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Names are matched without regard to case, so the upper-cased value still
  // finds its directory; a drive letter in front is accepted and dropped.
  if (dos_change_directory(directory) == DosStatus::ok) return true;
  const int error = errno;
  console_colour(console, pc_light_red);
  console_printf(console,
                 "\n\r " CP437_SQUARE
                 " Unable to use the data directory \"%s\" named by %s: %s, "
                 "Program Terminated",
                 value->c_str(), variable, std::strerror(error));
  console_colour(console, pc_white);
  console_write(console,
                "\n\r " CP437_SQUARE " Set TALLY to the directory that holds the data files");
  return false;
}

int run_restore(ToolConsole& console, const std::vector<std::string>& args) {
  const RestoreArguments restore = restore_arguments(args);
  if (restore.number == 0) {
    console_printf(console,
                   "\n\r " CP437_SQUARE
                   " No backup \"%s\": backups are numbered from 1 (the newest) to 99",
                   args[2].c_str());
    return maint_exit_invalid_command;
  }
  return restore_database(console, board_names(restore.file_name), restore.number);
}

}  // namespace

int run_tallymaint(ToolConsole& console, const std::vector<std::string>& args) {
  detect_multitasker();
  console_clear(console);
  // The banner is art for the screen; a log gets the lines alone.
  if (console.terminal) write_maint_banner(console);
  console_window(console, 5, 23);
  console_colour(console, pc_white);
  console_write(console, running_under_line());
  release_time_slice();

  std::string start_directory = dos_current_directory();
  if (!enter_data_directory(console)) {
    console_write(console, "\n\r");
    console_restore(console);
    return maint_exit_no_data_directory;
  }
  BoardFiles names = board_names(args.size() > 2 ? args[2] : std::string());
  MaintCommand command = args.size() > 1 ? parse_maint_command(args[1]) : MaintCommand::invalid;

  int exit_code = maint_exit_invalid_command;
  switch (command) {
    case MaintCommand::pack:
      exit_code = pack_database(console, names);
      break;
    case MaintCommand::reset:
      exit_code = reset_database(console, names);
      break;
    case MaintCommand::check:
      exit_code = check_database(console, names);
      break;
    case MaintCommand::restore:
      exit_code = run_restore(console, args);
      break;
    case MaintCommand::list:
      exit_code = list_backups(console, names);
      break;
    case MaintCommand::invalid:
      write_usage(console, args.empty() ? std::string("tallymaint") : args[0]);
      break;
  }

  // The exit step. Every file is closed by now. Leftovers of a run that
  // stopped are not deleted here: only a program holding the booth file may
  // judge them (pack.h).
  if (!start_directory.empty()) dos_change_directory(start_directory);
  console_write(console, "\n\r");
  console_restore(console);
  return exit_code;
}
