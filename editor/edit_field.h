// The line input field of the record edit screens: edits a text in place in
// a field of fixed width at the cursor, with insert and overwrite, word moves
// and deletions, Enter to accept and Esc to cancel.
#pragma once

#include <cstddef>

#include "editor/editor.h"

/// Edits the NUL-terminated `text` (room for `width` + 1 bytes at least) in a
/// field of `width` columns starting at the cursor. Enter stores the edited
/// text, Esc keeps the text as it was; either way the field is left white on
/// blue with the cursor hidden just after its last column. Returns the length
/// of the text left in `text`. After Enter the bytes from the text's end up
/// to `width` are all NUL.
///
/// Control codes other than Backspace, Enter and Esc are not taken as
/// characters. A text longer than the field is edited as its first `width`
/// characters (Esc still leaves the whole text as it was).
std::size_t edit_field(Editor& editor, char* text, std::size_t width);
