// Small writing helpers over the text screen model, in the editor's terms:
// colours by background and text colour, positions in the current window,
// and the printf forms the screens are written with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen/text_screen.h"

/// Sets background and text colour at once.
void set_colours(TextScreen& screen, std::uint8_t background, std::uint8_t text);

/// Writes `text` in text colour `colour`, keeping the background.
void write_in(TextScreen& screen, std::uint8_t colour, std::string_view text);

/// Moves to (x, y) of the current window and writes `text` in `colour`.
void write_at(TextScreen& screen, int x, int y, std::uint8_t colour, std::string_view text);

/// "%-<width>s": `text` followed by blanks up to `width`; longer text whole.
std::string pad_right(std::string_view text, std::size_t width);

/// `count` copies of the character `ch`.
std::string repeat(char ch, std::size_t count);

/// Moves the cursor `count` columns left, as that many "\b" would.
void step_back(TextScreen& screen, int count);
