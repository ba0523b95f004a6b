// The control block, the clock, and the reset
// that lets tests run several calls in one process.
#include "kit/kit_state.h"

#include "kit/log.h"
#include "kit/service.h"
#include "platform/dos_env.h"

DoorControl door_control;

namespace {
MemoryLine* selected_memory_line = nullptr;
}  // namespace

MemoryLine* kit_selected_memory_line() {
  return selected_memory_line;
}

void kit_use_memory_line(MemoryLine* line) {
  selected_memory_line = line;
}

std::time_t kit_time_now() {
  if (selected_memory_line && selected_memory_line->scripted_clock) {
    return selected_memory_line->clock;
  }
  return dos_time_now();
}

void kit_reset() {
  KitState& k = kit_state();
  kit_log_close();
  if (k.line) k.line->restore();
  k.line.reset();
  k = KitState();
  door_control = DoorControl{};
  kit_hangup_signal = 0;
}
