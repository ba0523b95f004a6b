// The record screen: one BoothRecord laid out in the body window, labels in
// light blue and values in white. The browse screen shows records with it
// and the edit screens work on top of it.
#pragma once

#include "editor/editor.h"

/// Clears the body window and writes the labels.
void draw_record_labels(Editor& editor);

/// Writes the values of the editor's current record at their places and
/// leaves the cursor at body (13, 1) on a black background.
void show_record(Editor& editor);

/// "YES" for a set flag, "NO " otherwise.
const char* yes_no(std::uint8_t flag);
