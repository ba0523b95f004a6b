/*
 * Sets colour and position before writing and restores neither, so a plain screen_write that
 * follows goes on at the cursor in the last colour used.
 */
#include "editor/screen_text.h"

void set_colours(TextScreen& screen, std::uint8_t background, std::uint8_t text) {
  screen_set_background(screen, background);
  screen_set_text_colour(screen, text);
}

void write_in(TextScreen& screen, std::uint8_t colour, std::string_view text) {
  screen_set_text_colour(screen, colour);
  screen_write(screen, text);
}

void write_at(TextScreen& screen, int x, int y, std::uint8_t colour, std::string_view text) {
  screen_goto(screen, x, y);
  write_in(screen, colour, text);
}

std::string pad_right(std::string_view text, std::size_t width) {
  std::string out(text);
  // Pads but does not cut: a caller that needs a fixed column width must shorten the text first.
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string repeat(char ch, std::size_t count) {
  return std::string(count, ch);
}

void step_back(TextScreen& screen, int count) {
  for (int i = 0; i < count; ++i) screen_write(screen, "\b");
}
