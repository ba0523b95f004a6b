#include <strings.h>

#include "kit/kit.h"

std::optional<LineChoice> line_choice_from_word(const std::string& word) {
  if (strcasecmp(word.c_str(), "STDIO") == 0) return LineChoice::standard_io;
  if (strcasecmp(word.c_str(), "SOCKET") == 0) return LineChoice::socket;
  if (strcasecmp(word.c_str(), "AUTO") == 0) return LineChoice::automatic;
  return std::nullopt;
}
