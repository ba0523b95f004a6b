/*
 * Compares two states by their questions and entries, and writes question ids as text.
 */
#include "net/poll_state.h"

#include <cstdio>

// The changed marks are left out, as they differ between systems holding the same entries. With
// equal sizes, looking up one side's ids is enough.
bool PollState::operator==(const PollState& other) const {
  if (questions.size() != other.questions.size()) return false;
  for (const auto& [id, q] : questions) {
    auto it = other.questions.find(id);
    if (it == other.questions.end() || it->second.entries != q.entries) return false;
  }
  return true;
}

std::string question_id_text(const QuestionId& id) {
  char serial[32];
  std::snprintf(serial, sizeof serial, "#%08x-%u", serial_incarnation(id.serial),
                serial_number(id.serial));
  return ftn_address_text(id.origin) + serial;
}
