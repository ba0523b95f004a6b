// How a network question is found in this system's booth file: by its local
// identity, the question text, creator and time of creation (what the door
// itself uses to tell a question from the one that took its position), never
// by position, so that PACK may move records freely.
#pragma once

#include "common/booth_record.h"
#include "net/poll_state.h"

/// True when `record` holds the question of `text`.
bool holds_question(const BoothRecord& record, const QuestionText& text);

/// The question whose origin's text is `record`'s question, or null.
const NetQuestion* find_net_question(const PollState& state, const BoothRecord& record);

/// The question as it stands in `record`, for the origin's entry.
QuestionText question_text_of(const BoothRecord& record);
