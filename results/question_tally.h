// What the results of one question are, whatever they are shown as: every
// export takes its counts and percentages from tally_question, and from
// nowhere else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/booth_record.h"

struct AnswerTally {
  std::string text;  // CP437, as in the record
  int votes = 0;
  unsigned percent = 0;  // of total_votes, truncated, 0..100; 0 when nobody voted
};

struct QuestionTally {
  int position = 0;      // the record's position in the booth file
  std::string question;  // CP437
  std::string creator;   // CP437
  std::uint32_t created = 0;
  bool allow_add = false;
  bool mandatory = false;
  int total_votes = 0;
  std::vector<AnswerTally> answers;  // the answer_count answers in use, in order
};

/// The results of booth record `position`: its answers in use with their
/// votes, the total and the percentages the door shows.
QuestionTally tally_question(const BoothRecord& record, int position);
