#include "maint/pair_open.h"

#include <cerrno>
#include <cstring>

#include "common/booth_open.h"
#include "common/step_seam.h"
#include "tools/held_open.h"

namespace {

int error_opening(ToolConsole& console, const std::string& name, DosStatus status, int error,
                  int exit_code) {
  console_printf(console, "\n\r \376 Error Opening \"%s\", Program Terminated", name.c_str());
  console_printf(console, "\n\r \376 Reason: %s", open_failure_reason(status, error).c_str());
  return exit_code;
}

}  // namespace

int hold_booths(ToolConsole& console, const BoardFiles& names, const BoardFiles& files,
                HeldPair& pair) {
  errno = 0;
  const BoothOpened opened =
      open_booth_file(files, BoothUse::change, open_held_file, pair.booths.file);
  for (const std::string& line : opened.settled) {
    console_printf(console, "\n\r \376 %s", line.c_str());
  }
  if (!opened.refusal.empty()) {
    console_printf(console, "\n\r \376 %s, Program Terminated", opened.refusal.c_str());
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
  if (heading != nullptr) console_printf(console, heading, names.voter.c_str());
  return error_opening(console, names.voter, status, errno, maint_exit_voter_not_openable);
}

NewPair::~NewPair() {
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
  made.committed = true;
  maint_step_done();
  const bool durable = dos_sync_directory(files.booth) == DosStatus::ok;
  maint_step_done();
  // Stopped here, the .UTM waits beside the new booth file for the next
  // program to put it in place.
  if (!durable) return replacement_failed(console, "write to", names.booth);
  return maint_exit_completed;
}

int replacement_failed(ToolConsole& console, const char* what, const std::string& name) {
  const int error = errno;
  console_printf(console, "\n\r \376 Unable to %s \"%s\", Program Terminated", what, name.c_str());
  if (error != 0) console_printf(console, "\n\r \376 Reason: %s", std::strerror(error));
  return maint_exit_file_operation_failed;
}
