// The service step that runs whenever the door waits: the carrier, the
// caller's time limit and the inactivity limit, and the local status line.
#include "kit/service.h"

#include <cstdio>

#include "kit/exit.h"
#include "kit/kit_state.h"
#include "kit/output.h"
#include "kit/sysop_keys.h"

volatile std::sig_atomic_t kit_hangup_signal = 0;

namespace {

// The inactivity warning comes this long before the limit (a quarter of the
// limit for short limits).
long inactivity_warning_lead(long timeout) {
  return timeout / 4 < 30 ? timeout / 4 : 30;
}

// The caller is warned in each of the last minutes.
constexpr int warn_minutes = 3;

void warn_caller(const char* text) {
  KitState& k = kit_state();
  std::uint8_t attribute = k.attribute;
  kit_send_text("\a");
  kit_printf("\n\r`bright red`%s\n\r", text);
  kit_set_colour(attribute);
}

}  // namespace

long kit_seconds_left() {
  const KitState& k = kit_state();
  return k.seconds_allowed + k.seconds_adjust - static_cast<long>(kit_time_now() - k.call_start);
}

void kit_service_step() {
  KitState& k = kit_state();
  if (!k.started || k.exiting) return;
  if (kit_hangup_signal) kit_carrier_lost();

  const long left = kit_seconds_left();
  if (left <= 0) kit_end_call(3, false, "User's time limit expired, exiting door");
  const long minutes = (left + 59) / 60;
  door_control.minutes_left = static_cast<std::int16_t>(minutes > 32767 ? 32767 : minutes);
  if (minutes <= warn_minutes && minutes != k.time_warned_minute) {
    k.time_warned_minute = static_cast<int>(minutes);
    char text[80];
    std::snprintf(text, sizeof text, "Only %ld minute%s left in this door.", minutes,
                  minutes == 1 ? "" : "s");
    warn_caller(text);
  }

  const long timeout = k.settings.inactivity_timeout;
  const long idle = static_cast<long>(kit_time_now() - k.last_input);
  if (idle >= timeout) {
    kit_end_call(4, true, "User keyboard inactivity time limit exceeded, exiting door");
  }
  if (!k.inactivity_warned && idle >= timeout - inactivity_warning_lead(timeout)) {
    k.inactivity_warned = true;
    char text[96];
    std::snprintf(text, sizeof text, "Are you still there? Press a key within %ld seconds.",
                  timeout - idle);
    warn_caller(text);
  }

  if (k.status_line) kit_draw_status_line(false);
}

void kit_idle() {
  KitState& k = kit_state();
  kit_flush();
  kit_service_step();
  // Reading what has arrived also gives the caller's line its time slice.
  if (k.line) {
    std::uint8_t buffer[64];
    MemoryLine* m = kit_selected_memory_line();
    // The memory line answers only key waits, so the script stays for them.
    if (!m) {
      int n = k.line->read(buffer, sizeof buffer, 1);
      if (n < 0) kit_carrier_lost();
      if (n > 0) {
        std::vector<Key> keys;
        for (int i = 0; i < n; ++i) key_decoder_feed(k.decoder, buffer[i], keys);
        for (const Key& got : keys) k.keys.push_back(got);
        k.last_input = kit_time_now();
        k.inactivity_warned = false;
      }
    } else if (m->scripted_clock) {
      m->clock += m->clock_step;
    } else if (m->next_key >= m->keys.size() && m->carrier_lost_at_end) {
      kit_carrier_lost();
    }
  }
}
