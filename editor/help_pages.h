// The two on-line help pages: page 1 for the browse screen, page 2 for the
// record edit screen.
#pragma once

#include "editor/editor.h"

/// Writes help page `page` (1 or 2) into the body window, which the caller
/// has cleared, and waits for one key. The caller redraws its screen after.
void show_help(Editor& editor, int page);
