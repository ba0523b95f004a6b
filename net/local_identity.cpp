#include "net/local_identity.h"

namespace {

// A field filled to its last byte has no room for the NUL the other systems'
// records need; what they could not store is not sent.
std::string sendable(std::string_view text, std::size_t field_size) {
  return std::string(text.substr(0, field_size - 1));
}

}  // namespace

LocalKey key_of(const BoothRecord& record) {
  return {sendable(field_text(record.question), QuestionFieldSize),
          sendable(field_text(record.creator), CreatorFieldSize), record.created};
}

QuestionText question_text_of(const BoothRecord& record) {
  QuestionText t;
  t.question = sendable(field_text(record.question), QuestionFieldSize);
  for (int k = 0; k < record.answer_count; ++k) {
    t.answers.push_back(sendable(field_text(record.answers[k]), AnswerFieldSize));
  }
  t.creator = sendable(field_text(record.creator), CreatorFieldSize);
  t.created = record.created;
  t.allow_add = flag_set(record.allow_add);
  t.mandatory = flag_set(record.mandatory);
  return t;
}
