// The browse screen: one record of the booth file at a time, read straight
// from the file, paged with PgUp/PgDn, Home and End; Enter edits, Ins adds,
// F1 helps, F10 ends the editor.
#pragma once

#include "editor/editor.h"

/// Runs the browse loop from record 0 until the editor ends.
void browse_records(Editor& editor);
