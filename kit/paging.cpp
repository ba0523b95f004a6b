// Paging the sysop: the reason, the paging rules (page_mode and today's
// paging hours), the page itself and the answer to the caller.
#include <cstdio>

#include "kit/kit_state.h"
#include "platform/dos_env.h"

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
