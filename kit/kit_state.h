// The kit's running state, shared by its own files (not part of the door's
// interface). One kit per process, as DOS doors had.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/caller_line.h"
#include "kit/caller_screen.h"
#include "kit/drop_info.h"
#include "kit/key_decoder.h"
#include "kit/kit.h"
#include "kit/kit_settings.h"
#include "kit/output_buffer.h"
#include "platform/dos_file.h"
#include "platform/spawned_program.h"

struct KitState {
  bool started = false;  // kit_init finished
  bool exiting = false;  // kit_exit has begun
  KitSettings settings;
  DropInfo drop;
  std::unique_ptr<CallerLine> line;
  bool local_mode = false;  // the caller sits at the sysop's terminal

  // Output.
  OutputBuffer pending;                         // bytes not yet written
  std::optional<std::uint8_t> shown_attribute;  // what the terminal shows
  std::uint8_t attribute = 0x07;                // what the door last set
  // Blanks over cells that already show them are held back: the cursor on
  // the caller's screen is `held_blanks` cells short of where the door's
  // text has reached. Each stretch of them has its place in `pending`, so
  // that they can still go out there as they came.
  struct HeldBlanks {
    std::size_t at;
    int count;
  };
  CallerScreen screen;
  std::vector<HeldBlanks> held;
  int held_blanks = 0;
  bool cursor_moves = true;  // tests turn them off to compare screens

  // Input.
  KeyDecoder decoder;
  std::deque<Key> keys;
  int escape_ms = 250;  // wait for the rest of an ESC sequence

  // Timers (kit clock seconds).
  std::time_t call_start = 0;
  long seconds_allowed = 0;
  long seconds_adjust = 0;  // the sysop's minute keys
  std::time_t last_input = 0;
  int time_warned_minute = 0;
  bool inactivity_warned = false;

  // A page command still running (the call may end while it runs).
  SpawnedProgram page_program;

  // Log.
  DosFile log;
  bool log_open = false;
  bool log_failure_told = false;  // the console has heard the log cannot be written

  // Local terminal.
  int personality = 0;
  int rows = 25, columns = 80;
  std::string status_shown;
  bool status_line = false;
};

/// The one state record. Inline, since nearly every byte sent asks for it.
inline KitState& kit_state() {
  static KitState state;
  return state;
}

/// The memory line chosen for the next kit_init, or nullptr.
MemoryLine* kit_selected_memory_line();
