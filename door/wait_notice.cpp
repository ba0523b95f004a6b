/*
 * Gives callers a ready-made function that prints the waiting line and writes one log entry.
 */
#include "door/wait_notice.h"

#include "kit/kit.h"

const char* const WaitNoticeText =
    "\n\rPlease wait, another program is using the voting booths...\n\r";

std::function<void()> door_wait_notice() {
  return [] {
    kit_printf("%s", WaitNoticeText);
    kit_log_write("Waiting for a data file held by another program");
  };
}
