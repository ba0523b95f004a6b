// The editor's state for one run, and the few steps every editor screen uses
// to read keys and to end.
//
// Screen frame: rows 1-2 are the header band, row 24 the key bar, rows 4-23
// the body window where every screen draws in body coordinates (body row r is
// screen row r + 3).
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "common/booth_record.h"
#include "editor/booth_records.h"
#include "platform/screen/console.h"

/// The body window, in screen coordinates.
constexpr ScreenRect body_window{1, 4, 80, 23};
/// Rows 1-24: the header, the body and the key bar.
constexpr ScreenRect frame_window{1, 1, 80, 24};

/// Exit codes of the program.
constexpr int exit_normal = 0;
constexpr int exit_broken_off = 2;  // Ctrl-C or F10 in a name input, Ctrl-C at the
                                    // selection line, or no more input
constexpr int exit_no_file = 3;     // the booth file can be neither opened nor created

struct Editor {
  explicit Editor(Console& c) : console(c) {}

  Console& console;
  std::string database_path;
  std::unique_ptr<BoothRecords> booth_file;  // open from start-up to editor_exit
  int record_count = 0;                      // whole records in the file
  BoothRecord current_record;                // the one record buffer
  bool new_record_mode = false;
  int record_index = 0;  // the record the browse screen shows

  /// The clock the new-record template takes `created` from.
  std::time_t (*now)() = nullptr;

  /// Set by editor_exit; once set, every screen returns at once.
  std::optional<int> exit_code;

  /// What went wrong with the booth file and what to do, for standard error
  /// once the screen is given back ("" when nothing did). The screen keeps
  /// its own short messages.
  std::string sysop_note;

  TextScreen& screen() { return console.screen(); }
  bool ended() const { return exit_code.has_value(); }
};

/// Ends the editor: closes the booth file, clears rows 1-24, leaves white on
/// black with the cursor shown, and records `code`. The caller unwinds.
void editor_exit(Editor& editor, int code);

/// Reads one whole key. When the keyboard has gone for good, the editor ends
/// with exit_broken_off and nothing is returned.
std::optional<PcKey> read_editor_key(Editor& editor);

/// Waits for one key and discards it (both codes of an extended key). False
/// when the editor ended meanwhile.
bool wait_any_key(Editor& editor);
