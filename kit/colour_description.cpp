// The colour words and the rule that turns a description into an attribute.
#include "kit/colour_description.h"

#include <array>
#include <cctype>
#include <string>

namespace {

struct ColourWord {
  const char* word;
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

// Longer words are compared by their first 39 characters only.
constexpr std::size_t compared_length = 39;

int colour_of(const std::string& upper_word) {
  for (const ColourWord& row : colour_words) {
    if (upper_word == row.word) return row.colour;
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
    std::string word;
    for (std::size_t i = at; i < end && word.size() < compared_length; ++i) {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(description[i])));
    }
    at = end;

    if (word == "BRIGHT") {
      attribute |= 0x08;
    } else if (word == "FLASHING") {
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
