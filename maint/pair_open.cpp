/*
 * Opens the booth and voter files a tool is about to replace, commits the new booth file and
 * reports what went wrong. Results travel as exit codes: maint_exit_completed lets the caller go
 * on, and another code is for it to return. `files` holds the names the work is done on, `names`
 * those shown in messages. NewPair and commit_new_booths share the `committed` flag, which decides
 * whether the new files are deleted at the end.
 */
#include "maint/pair_open.h"

#include <cerrno>
#include <cstring>

#include "common/booth_open.h"
#include "common/step_seam.h"
#include "platform/cp437_glyphs.h"
#include "tools/held_open.h"

namespace {

// `error` is taken by value at the call, so output printed here cannot change the reason shown.
// `exit_code` comes back unchanged, which lets a caller report and return in one statement.
int error_opening(ToolConsole& console, const std::string& name, DosStatus status, int error,
                  int exit_code) {
  console_printf(console, "\n\r " CP437_SQUARE " Error Opening \"%s\", Program Terminated",
                 name.c_str());
  console_printf(console, "\n\r " CP437_SQUARE " Reason: %s",
                 open_failure_reason(status, error).c_str());
  return exit_code;
}

}  // namespace

int hold_booths(ToolConsole& console, const BoardFiles& names, const BoardFiles& files,
                HeldPair& pair) {
  // Cleared so that a failure that sets no errno is not explained by an older one.
  errno = 0;
  const BoothOpened opened =
      open_booth_file(files, BoothUse::change, tool_open_wait(), pair.booths.file);
  // Told before either failure check, so the settling is reported even when the run then stops.
  for (const std::string& line : opened.settled) {
    console_printf(console, "\n\r " CP437_SQUARE " %s", line.c_str());
  }
  if (!opened.refusal.empty()) {
    console_printf(console, "\n\r " CP437_SQUARE " %s, Program Terminated", opened.refusal.c_str());
    return maint_exit_temp_file_left;
  }
  if (opened.status != DosStatus::ok) {
    return error_opening(console, names.booth, opened.status, errno, maint_exit_booth_not_openable);
  }
  maint_step_done();
  return maint_exit_completed;
}

int hold_voters(ToolConsole& console, const BoardFiles& names, const BoardFiles& files,
                HeldPair& pair, const char* heading) {
  errno = 0;
  const DosStatus status = open_held_file(files.voter, "r+b", pair.voters.file);
  if (status == DosStatus::ok || status == DosStatus::not_found) return maint_exit_completed;
  // `heading` is itself the format string: it may hold one %s, for the voter name, and no other
  // conversion.
  if (heading != nullptr) console_printf(console, heading, names.voter.c_str());
  return error_opening(console, names.voter, status, errno, maint_exit_voter_not_openable);
}

NewPair::~NewPair() {
  // After the commit the .UTM must survive, since it may still have to replace the voter file.
  if (committed) return;
  if (voters.is_open()) {
    dos_close(voters.file);
    dos_remove(files.voter_temp);
  }
  if (booths.is_open()) {
    dos_close(booths.file);
    dos_remove(files.booth_temp);
  }
}

int commit_new_booths(ToolConsole& console, const BoardFiles& names, const BoardFiles& files,
                      NewPair& made) {
  const bool named = dos_sync_directory(files.booth_temp) == DosStatus::ok;
  maint_step_done();
  if (!named) return replacement_failed(console, "write to", names.booth_temp);
  if (dos_replace(files.booth_temp, files.booth) != DosStatus::ok) {
    return replacement_failed(console, "rename", names.booth_temp);
  }
  // Set before the next sync can fail; otherwise the destructor would delete the .UTM that the new
  // booth file needs beside it.
  made.committed = true;
  maint_step_done();
  const bool durable = dos_sync_directory(files.booth) == DosStatus::ok;
  maint_step_done();
  // Stopped here, the .UTM waits beside the new booth file for the next
  // program to put it in place.
  if (!durable) {
    return failed_after_change(console, replacement_failed(console, "write to", names.booth));
  }
  return maint_exit_completed;
}

int failed_after_change(ToolConsole& console, int code) {
  if (code != maint_exit_file_operation_failed) return code;
  console_write(console, "\n\r " CP437_SQUARE
                         " The new booth file is in place already: the board was changed");
  return maint_exit_failed_after_change;
}

int replacement_failed(ToolConsole& console, const char* what, const std::string& name) {
  // Saved first, because printing may change errno.
  const int error = errno;
  console_printf(console, "\n\r " CP437_SQUARE " Unable to %s \"%s\", Program Terminated", what,
                 name.c_str());
  if (error != 0) console_printf(console, "\n\r " CP437_SQUARE " Reason: %s", std::strerror(error));
  return maint_exit_file_operation_failed;
}
