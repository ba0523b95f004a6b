// The end of a call, in the order the door relies on: its before-exit hook,
// a hang-up request to a BBS that keeps the call, the exit line and the
// log's close, the hang-up, the terminal put back, and
// the program's end with the errorlevel.
//
// No drop file is written back. The kinds a BBS reads back for the caller's
// time (DOOR.SYS line 42, EXITINFO.BBS) would only change if the caller's
// time in the BBS changed, and the kit changes it only through the sysop's
// minute keys, which exist on the local terminal, where no drop file is read.
#include "kit/exit.h"

#include <cstdio>
#include <cstdlib>

#include "kit/bbs_hang_up.h"
#include "kit/kit_state.h"
#include "kit/log.h"
#include "kit/output.h"
#include "platform/dos_dir.h"

namespace {
KitExitHandler exit_handler = nullptr;
}  // namespace

void kit_set_exit_handler(KitExitHandler handler) {
  exit_handler = handler;
}

void kit_end_program(int errorlevel) {
  if (exit_handler) exit_handler(errorlevel);
  std::exit(errorlevel);
}

// Puts the sysop's terminal back: the whole screen scrolls again, colours
// reset, the cursor below the door's last line.
static void restore_local_terminal(KitState& k) {
  if (k.status_line) {
    kit_send_raw("\x1b[r\x1b[0m\x1b[" + std::to_string(k.rows) + ";1H\x1b[2K\r");
    k.status_line = false;
  }
}

void kit_end_call(int errorlevel, bool hang_up, const std::string& exit_line) {
  KitState& k = kit_state();
  if (k.exiting) kit_end_program(errorlevel);  // an end inside the end
  k.exiting = true;

  // The kit's own directory change ("DoorDir") is undone first, so that the
  // door's hook has the last word on the current directory.
  if (!k.settings.remembered_dir.empty()) dos_change_directory(k.settings.remembered_dir);
  stop_program(k.page_program);  // a page command outlives no call
  if (door_control.before_exit_hook) door_control.before_exit_hook();
  // A BBS that keeps the call is asked before the log closes: a request it
  // cannot get is worth a line there.
  if (hang_up && !k.local_mode && k.line) kit_ask_bbs_to_hang_up();
  if (k.started) kit_log_write(exit_line.c_str());
  kit_log_close();

  restore_local_terminal(k);
  kit_flush();
  if (k.line) {
    // A caller on a line whose drop file gives no speed (DOOR32.SYS of a
    // socket often says 0) is still a caller on a line.
    if (hang_up && !k.local_mode) k.line->hang_up();
    k.line->restore();
  }
  k.started = false;
  kit_end_program(errorlevel);
}

void kit_exit(std::int16_t errorlevel, bool hang_up) {
  char line[64];
  std::snprintf(line, sizeof line, "Exiting door with errorlevel %d", errorlevel);
  kit_end_call(errorlevel, hang_up, line);
}

void kit_carrier_lost() {
  KitState& k = kit_state();
  k.pending.clear();  // nobody is there to read it
  kit_end_call(1, false, "Carrier lost, exiting door");
}

namespace {
struct KitCallEnded {
  int errorlevel;
};
[[noreturn]] void throw_call_ended(int errorlevel) {
  throw KitCallEnded{errorlevel};
}
}  // namespace

int kit_run_call(const std::function<void()>& call) {
  KitExitHandler saved = exit_handler;
  exit_handler = throw_call_ended;
  int result = -1;
  try {
    call();
    kit_flush();
  } catch (const KitCallEnded& ended) {
    result = ended.errorlevel;
  }
  exit_handler = saved;
  return result;
}
