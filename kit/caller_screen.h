// What the kit knows of the caller's screen, so that blanks the screen
// already shows need not cross a slow line again: where the cursor is, and
// which cells hold a blank on which background. A clear makes the whole
// screen known; anything the kit cannot follow makes it forget everything
// until the next clear.
#pragma once

#include <cstdint>
#include <optional>

struct CallerScreen {
  static constexpr int columns = 80;
  // Below its last row a terminal scrolls; callers have at least this many
  // rows, so a line break past it is taken as a scroll.
  static constexpr int most_rows = 24;
  static constexpr std::uint8_t not_blank = 0xFF;

  bool known = false;  // the cursor's place, and so every cell
  int rows = most_rows;
  int row = 0, column = 0;
  // Per cell: the background of the blank it holds (the attribute's high
  // nibble, flashing included, since some terminals show that as a bright
  // background), or not_blank.
  std::uint8_t cells[most_rows][columns];
};

void caller_screen_forget(CallerScreen& screen);

/// The screen was cleared and the cursor homed while the terminal showed
/// `attribute` (nullopt: unknown). Terminals differ in what a clear in a
/// background other than black leaves, so only black cells become known.
void caller_screen_cleared(CallerScreen& screen, int rows, std::optional<std::uint8_t> attribute);

/// How many of the next `most` cells from the cursor on already show what
/// a blank in `attribute` would, where moving past them keeps the cursor
/// on the row (a write in the last column wraps, differently on different
/// terminals).
int caller_screen_blanks_ahead(const CallerScreen& screen, std::uint8_t attribute, int most);

/// The cursor moved `count` cells right without writing.
void caller_screen_skip(CallerScreen& screen, int count);

/// The terminal drew `count` characters other than blanks and controls.
void caller_screen_write_glyphs(CallerScreen& screen, int count);

/// The terminal drew `count` blanks while showing `attribute`.
void caller_screen_write_blanks(CallerScreen& screen, int count, std::uint8_t attribute);

/// The terminal drew `count` bytes of `text`, characters and blanks but no
/// controls, while showing `attribute` (nullopt: unknown).
void caller_screen_write_text(CallerScreen& screen, const char* text, int count,
                              std::optional<std::uint8_t> attribute);

/// The terminal received one byte of text while showing `attribute`.
void caller_screen_follow(CallerScreen& screen, std::uint8_t byte,
                          std::optional<std::uint8_t> attribute);
