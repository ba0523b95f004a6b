/*
 * Wraps a policy's idle step so that a long wait prints and logs one notice, then runs the step it
 * replaced.
 */
#include "door/wait_notice.h"

#include <memory>

#include "kit/kit.h"

const char* const WaitNoticeText =
    "\n\rPlease wait, another program is using the voting booths...\n\r";

namespace {

struct WaitTrack {
  std::chrono::steady_clock::time_point last_step{};
  std::time_t started = 0;
  bool told = false;
};

}  // namespace

SharedOpenPolicy with_wait_notice(SharedOpenPolicy policy) {
  // Shared, because copies of the returned policy copy the lambda and must go on counting the same
  // wait.
  auto track = std::make_shared<WaitTrack>();
  std::function<void()> idle = policy.idle;
  std::function<std::time_t()> now = policy.now;
  if (!now) now = [] { return kit_time_now(); };
  policy.idle = [track, idle, now] {
    const auto step = std::chrono::steady_clock::now();
    if (step - track->last_step > std::chrono::milliseconds(500)) {
      track->started = now();
      track->told = false;
    }
    track->last_step = step;
    if (!track->told && now() - track->started >= WaitNoticeSeconds) {
      track->told = true;
      kit_printf("%s", WaitNoticeText);
      kit_log_write("Waiting for a data file held by another program");
    }
    if (idle) idle();
    // Stamped again so that time spent inside idle does not count as a pause and restart the wait.
    track->last_step = std::chrono::steady_clock::now();
  };
  return policy;
}
