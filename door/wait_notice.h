// Telling the caller that the door is waiting for a data file another
// program holds, instead of leaving the screen silent for up to 20 seconds.
#pragma once

#include "door/shared_open.h"

/// Seconds of waiting before the caller is told.
constexpr int WaitNoticeSeconds = 2;

/// `policy` with its service step extended: once a wait has lasted
/// WaitNoticeSeconds (by the policy's clock), the caller reads
/// WaitNoticeText and the log gets a line, once per wait. A wait begins at
/// the first service step after a pause of more than half a second without
/// one.
SharedOpenPolicy with_wait_notice(SharedOpenPolicy policy);

extern const char* const WaitNoticeText;
