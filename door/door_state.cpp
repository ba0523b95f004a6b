#include "door/door_state.h"

#include "door/wait_notice.h"
#include "kit/kit.h"

DoorState door_state;

OpenWait door_open_policy(int limit_seconds) {
  OpenWait policy;
  policy.limit_seconds = limit_seconds;
  policy.between = [] { kit_idle(); };
  policy.notice = door_wait_notice();
  // The kit's clock, so that a call played on a scripted clock times its
  // retries the way the kit times the caller.
  policy.now = [] { return kit_time_now(); };
  return policy;
}
