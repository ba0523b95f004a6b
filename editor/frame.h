// The frame every editor screen shares: the header band of rows 1-2 and the
// key bar of row 24.
#pragma once

#include "editor/editor.h"

enum KeyBarMode {
  KEYBAR_BROWSE = 1,
  KEYBAR_EDIT = 2,
  KEYBAR_NEW = 3,
};

/// Clears the whole screen and draws the two cyan header rows.
void draw_header(Editor& editor);

/// Draws the key bar of `mode` on row 24, then leaves white on black with the
/// body window set and the cursor at body (1, 1).
void draw_key_bar(Editor& editor, KeyBarMode mode);
