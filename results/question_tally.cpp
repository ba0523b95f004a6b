/*
 * Copies one booth record into a QuestionTally. Only the first answer_count slots are read, so
 * that count must stay within the record's arrays. Percentages are taken against the stored
 * total_votes, not against a sum of the answers' votes.
 */
#include "results/question_tally.h"

#include "common/results_math.h"

QuestionTally tally_question(const BoothRecord& record, int position) {
  QuestionTally tally;
  tally.position = position;
  tally.question = std::string(field_text(record.question));
  tally.creator = std::string(field_text(record.creator));
  tally.created = record.created;
  tally.allow_add = flag_set(record.allow_add);
  tally.mandatory = flag_set(record.mandatory);
  tally.total_votes = record.total_votes;
  for (int k = 0; k < record.answer_count; ++k) {
    AnswerTally answer;
    answer.text = std::string(field_text(record.answers[k]));
    answer.votes = record.votes[k];
    answer.percent = result_percent(record.votes[k], record.total_votes);
    tally.answers.push_back(answer);
  }
  return tally;
}
