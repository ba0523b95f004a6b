#include "door/door_state.h"

#include "kit/kit.h"

DoorState door_state;

SharedOpenPolicy door_open_policy(int limit_seconds) {
  SharedOpenPolicy policy;
  policy.limit_seconds = limit_seconds;
  policy.idle = [] { kit_idle(); };
  // The kit's clock, so that a call played on a scripted clock times its
  // retries the way the kit times the caller.
  policy.now = [] { return kit_time_now(); };
  return policy;
}
