// Telling the caller that the door is waiting for a data file another
// program holds, instead of leaving the screen silent for up to 20 seconds.
#pragma once

#include <functional>

/// The door's notice for a wait (common/open_wait.h runs it once a wait has
/// lasted a second): the caller reads WaitNoticeText and the log gets a line.
std::function<void()> door_wait_notice();

extern const char* const WaitNoticeText;
