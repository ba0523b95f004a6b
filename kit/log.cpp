// The door log: opened for appending with a call header, one time-stamped
// line per event, retried at every line while it cannot be opened. Nothing
// a caller or a drop file supplies other than the door's own texts is
// written here (no passwords, no drop-file contents).
#include "kit/log.h"

#include <cerrno>

#include "kit/kit_state.h"
#include "kit/log_format.h"
#include "platform/dos_reason.h"

namespace {

std::string log_name() {
  if (door_control.log_file_name[0]) return door_control.log_file_name;
  const std::string& configured = kit_state().settings.log_file_name;
  return configured.empty() ? "door.log" : configured;
}

bool append(const std::string& text) {
  KitState& k = kit_state();
  if (dos_write(k.log, text.data(), text.size()) == text.size()) return true;
  // A log that cannot be written is dropped; the next line opens it again.
  // The sysop hears of it once per call, on the console only (the log is
  // what failed).
  const int error = errno;
  kit_log_close();
  if (!k.log_failure_told) {
    k.log_failure_told = true;
    kit_console_write(("\n" + std::string(program_invocation_short_name) + ": " +
                       dos_failure_text("write the log", log_name(), DosStatus::io_error, error) +
                       "\n")
                          .c_str());
  }
  return false;
}

}  // namespace

int kit_log_open() {
  KitState& k = kit_state();
  if (door_control.logging_disabled) return 1;
  if (k.log_open) return 1;
  // Never through a link; the caller tells the sysop why (errno is kept).
  if (dos_open_log(log_name(), k.log) != DosStatus::ok) return 0;
  k.log_open = true;
  const DosDateTime now = dos_local_time(kit_time_now());
  std::string text = log_header_text(now, door_control.program_name);
  text += log_line_text(now, std::string(door_control.caller_name) + " entering door");
  return append(text) ? 1 : 0;
}

int kit_log_write(const char* text) {
  KitState& k = kit_state();
  if (door_control.logging_disabled) return 1;
  if (!k.log_open && !kit_log_open()) return 0;
  return append(log_line_text(dos_local_time(kit_time_now()), text)) ? 1 : 0;
}

void kit_log_close() {
  KitState& k = kit_state();
  if (!k.log_open) return;
  dos_close(k.log);
  k.log_open = false;
}
