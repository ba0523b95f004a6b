// The colour words and the rule that turns a description into an attribute.
#include "kit/colour_description.h"

#include <array>

namespace {

struct ColourWord {
  std::string_view word;
  int colour;  // 0-7 in PC order
};

// One row per word the descriptions know.
constexpr std::array<ColourWord, 10> colour_words{{
    {"BLACK", 0},
    {"BLUE", 1},
    {"GREEN", 2},
    {"CYAN", 3},
    {"RED", 4},
    {"MAGENTA", 5},
    {"YELLOW", 6},
    {"WHITE", 7},
    {"BROWN", 6},  // the PC shows yellow without the bright bit as brown
    {"GREY", 7},   // and white without it as light grey
}};

// Letter case does not matter. Only ASCII letters are folded: every word
// known is ASCII, so no other byte can make a word match. (A word longer than
// any known word never matches, however much of it is compared.)
bool same_word(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

int colour_of(std::string_view word) {
  for (const ColourWord& row : colour_words) {
    if (same_word(word, row.word)) return row.colour;
  }
  return -1;
}

}  // namespace

std::uint8_t colour_description_attribute(std::string_view description) {
  std::uint8_t attribute = 0x07;
  bool colour_seen = false;
  std::size_t at = 0;
  while (at < description.size()) {
    while (at < description.size() && (description[at] == ' ' || description[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < description.size() && description[end] != ' ' && description[end] != '\t') ++end;
    if (end == at) break;
    const std::string_view word = description.substr(at, end - at);
    at = end;

    if (same_word(word, "BRIGHT")) {
      attribute |= 0x08;
    } else if (same_word(word, "FLASHING")) {
      attribute |= 0x80;
    } else if (int colour = colour_of(word); colour >= 0) {
      if (!colour_seen) {
        attribute = static_cast<std::uint8_t>((attribute & 0xF8) | colour);
        colour_seen = true;
      } else {
        attribute = static_cast<std::uint8_t>((attribute & 0x8F) | (colour << 4));
      }
    }
  }
  return attribute;
}
