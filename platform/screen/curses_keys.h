// ncurses key codes to PC keys. ncurses knows each terminal's sequences from
// terminfo; the table of key_sequences.h fills in those a description lacks
// (they are taught to ncurses with define_key, so its own ESC timing applies).
#pragma once

#include <optional>
#include <unordered_map>

#include "platform/screen/pc_keys.h"

struct CursesKeyMap {
  std::unordered_map<int, PcKey> keys;  // ncurses key code -> PC key
};

/// Builds the map for the current terminal. Needs an initialised screen
/// with keypad mode on.
CursesKeyMap curses_key_map();

/// The PC key for an ncurses key code (a KEY_ value from get_wch), if any.
std::optional<PcKey> curses_pc_key(const CursesKeyMap& map, int code);
