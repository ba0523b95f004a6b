// The name input of the database chooser's boxes: a short text typed from
// scratch, capitalised as a name, with a plain Backspace.
#pragma once

#include <cstddef>
#include <string>

#include "editor/editor.h"

/// Reads up to `max` characters at the cursor, echoing each key as typed.
/// The first character and every one after a blank are stored in upper case,
/// the others in lower case (ASCII letters only). Enter returns the text, Esc
/// the empty text. Ctrl-C and F10 end the editor with exit_broken_off; the
/// result is then empty and the editor has ended.
std::string input_name(Editor& editor, std::size_t max);
