// The voting screen: the question and its numbered answers, boxed for
// callers with ANSI or AVATAR, plain for the rest. The prompt follows it.
#pragma once

#include "common/booth_record.h"

/// Clears the screen and draws `record` for voting.
void draw_voting_screen(const BoothRecord& record);
