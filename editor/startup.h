// The editor's whole run: start screen, the choice of the booth file (by
// argument or with the database chooser), opening or creating it, counting
// its records, the first record or the new-record template, and the browse
// screen until the end.
#pragma once

#include <string>
#include <vector>

#include "editor/editor.h"

/// Runs the editor on `console` with the command-line arguments `args` (the
/// program name not included) and returns the exit code.
int run_editor(Editor& editor, const std::vector<std::string>& args);

/// Opens (or creates) the editor's database_path and counts its records,
/// with the messages of the start screen. A failure leaves its reason in
/// sysop_note. False when the editor has ended.
bool open_database(Editor& editor);
