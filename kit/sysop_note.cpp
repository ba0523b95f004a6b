// Notes for the sysop: what went wrong and what to do, on the sysop console
// and in the log. The caller never sees them; when the BBS has put standard
// error on the caller's own terminal or socket, the console part is left out
// and the log still has the note. A standard error that is a pipe or a file
// is a log (some BBSes also copy it to the caller): it gets the notes' text,
// never a bell.
#include "kit/sysop_note.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kit/kit_state.h"
#include "kit/log.h"

namespace {

bool same_file(int a, int b) {
  struct stat sa, sb;
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
  // Two opens of one terminal device (a pty slave opened twice).
  return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

}  // namespace

bool kit_stderr_reaches_caller() {
  if (same_file(STDERR_FILENO, STDOUT_FILENO) || same_file(STDERR_FILENO, STDIN_FILENO)) {
    return true;
  }
  const long handle = kit_state().drop.door32_handle;
  return handle > 2 && handle < 65536 && same_file(STDERR_FILENO, static_cast<int>(handle));
}

ConsoleReach kit_stderr_reach() {
  struct stat st;
  if (fstat(STDERR_FILENO, &st) != 0 || kit_stderr_reaches_caller()) return ConsoleReach::nothing;
  if (isatty(STDERR_FILENO)) return ConsoleReach::sysop_terminal;
  if (S_ISREG(st.st_mode)) return ConsoleReach::file;
  if (S_ISCHR(st.st_mode)) return ConsoleReach::nothing;  // /dev/null and the like
  return ConsoleReach::pipe;
}

void kit_sysop_note(const std::string& text) {
  const int saved_errno = errno;
  KitState& k = kit_state();
  std::string line = std::string(program_invocation_short_name) + ": " + text;
  kit_console_write(("\n" + line + "\n").c_str());
  if (!door_control.logging_disabled && (door_control.log_file_name[0] || k.log_open)) {
    const bool was_open = k.log_open;
    kit_log_write(text.c_str());
    // Before the call has started the log's name may still change with the
    // node number the drop file gives; the next line opens it again.
    if (!was_open && !k.started) kit_log_close();
  }
  errno = saved_errno;
}
