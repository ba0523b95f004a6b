// One question's vote counts as a table with percentages and bars: boxed for
// callers with ANSI or AVATAR, plain for the rest.
#pragma once

#include "common/booth_record.h"

/// Shows `record` (logging "Q: %s - V: %d" first) and waits for ENTER.
void show_results(const BoothRecord& record);

/// The R command: pick a question, see its results, pick the next, until Q.
void view_results();
