// How this system's booth records meet network questions: a record is told
// from another by its local key (question text, creator, time of creation:
// what the door itself uses to tell a question from the one that took its
// position), never by position, so that PACK may move records freely. Which
// record holds which question id is kept in the side file; the text alone
// never makes a record another system's question.
#pragma once

#include "common/booth_record.h"
#include "net/poll_state.h"
#include "net/side_file.h"

LocalKey key_of(const BoothRecord& record);

/// The question as it stands in `record`, for the origin's entry.
QuestionText question_text_of(const BoothRecord& record);
