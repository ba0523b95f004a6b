// Paging the sysop: the reason, the paging rules (page_mode and today's
// paging hours), the page itself and the answer to the caller.
#include "kit/paging.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kit/kit_state.h"
#include "kit/output.h"
#include "kit/sysop_console.h"
#include "kit/sysop_keys.h"
#include "kit/sysop_note.h"
#include "platform/cp437.h"
#include "platform/dos_env.h"
#include "platform/spawned_program.h"

namespace {

// The caller's name and reason as the sysop's programs read text: UTF-8
// when the locale is (as the sysop's console shows CP437), else CP437.
std::string for_sysop(const char* cp437) {
  return kit_locale_is_utf8() ? cp437_to_utf8(cp437) : std::string(cp437);
}

// The page through the sysop's own program: the caller sees the same dots
// as at a console page, the program's exit status answers. A program that
// has not answered when the page's time is up is stopped: "not available".
bool page_through_command(KitState& k, const char* reason) {
  const std::vector<std::string> argv = {k.settings.page_command,
                                         std::to_string(door_control.node_number),
                                         for_sysop(door_control.caller_name), for_sysop(reason)};
  SpawnedProgram& program = k.page_program;
  const long socket = k.drop.door32_handle;
  // The command's own complaints go where a sysop reads them, never down a
  // pipe a BBS may copy to the caller.
  const ConsoleReach reach = kit_stderr_reach();
  const bool quiet = reach != ConsoleReach::sysop_terminal && reach != ConsoleReach::file;
  if (!spawn_program(argv, quiet, socket > 2 && socket < 65536 ? static_cast<int>(socket) : -1,
                     program)) {
    const int error = errno;
    kit_sysop_note("cannot run the page command \"" + k.settings.page_command + "\": " +
                   std::strerror(error) + "; check \"PageCommand\" in the configuration file");
    return false;
  }
  const std::time_t end = kit_time_now() + k.settings.page_duration;
  std::time_t last_second = kit_time_now();
  std::optional<int> status;
  while (!(status = program_status(program)) && kit_time_now() < end) {
    kit_idle();
    if (kit_time_now() != last_second) {
      last_second = kit_time_now();
      kit_send_text(".");
    }
  }
  if (!status) {
    stop_program(program);
    kit_log_write("Page command did not answer in time");
    return false;
  }
  char line[64];
  std::snprintf(line, sizeof line, "Page command ended with status %d", *status);
  kit_log_write(line);
  return *status == 0;
}

}  // namespace

bool kit_paging_allowed_now() {
  const KitState& k = kit_state();
  if (door_control.page_mode == 0) return false;
  if (door_control.page_mode == 1) return true;
  DosDateTime now = dos_local_time(kit_time_now());
  const int minute = now.hour * 60 + now.minute;
  const int start = k.settings.paging_start, end = k.settings.paging_end;
  if (start == end) return true;  // no gap given: the whole day
  if (start < end) return minute >= start && minute < end;
  return minute >= start || minute < end;  // hours that run past midnight
}

void kit_page_sysop() {
  KitState& k = kit_state();
  const std::uint8_t attribute = k.attribute;
  if (!kit_paging_allowed_now()) {
    kit_printf("\n\r`bright white`The system operator is not available for chat at this time.\n\r");
    kit_set_colour(attribute);
    return;
  }
  kit_set_colour(k.settings.page_prompt_colour);
  kit_printf("\n\rWhy would you like to chat with the system operator?\n\r> ");
  char reason[61];
  kit_input_string(reason, 60, 32, 255);
  if (!reason[0]) {
    kit_set_colour(attribute);
    return;
  }
  kit_log_write("User paging system operator");
  char line[80];
  std::snprintf(line, sizeof line, "Reason for chat: %s", reason);
  kit_log_write(line);

  kit_send_text("Paging system operator");
  if (!k.settings.page_command.empty()) {
    if (page_through_command(k, reason)) {
      kit_printf(
          "\n\r`bright white`The system operator has been paged and will be with you "
          "shortly.\n\r");
    } else {
      kit_printf(
          "\n\r`bright white`The system operator does not appear to be available right "
          "now.\n\r");
    }
    kit_set_colour(attribute);
    return;
  }
  const std::time_t end = kit_time_now() + k.settings.page_duration;
  std::time_t last_second = kit_time_now();
  while (kit_time_now() < end) {
    kit_idle();
    // Only the sysop's chat key answers a page; the caller's keys wait.
    for (auto it = k.keys.begin(); it != k.keys.end(); ++it) {
      if (k.local_mode && it->type == Key::Type::alt && (it->code == 'c' || it->code == 'C')) {
        k.keys.erase(it);
        kit_sysop_chat();
        kit_set_colour(attribute);
        return;
      }
    }
    if (kit_time_now() != last_second) {
      last_second = kit_time_now();
      kit_send_text(".");
      kit_console_write("\a");
    }
  }
  kit_printf(
      "\n\r`bright white`The system operator does not appear to be available right now.\n\r");
  kit_set_colour(attribute);
}
