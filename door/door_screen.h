// What every door screen shares: the ENTER prompts, the message style and
// the test for the boxed (line-drawing) layouts.
#pragma once

#include <string_view>

/// "Press [ENTER] to continue." and waits for ENTER.
void press_enter();

/// The same prompt on a new line, indented by 28 blanks (the opening banner).
void press_enter_centred();

/// Waits for ENTER (a line feed counts as well), ignoring every other key.
void wait_enter();

/// One bright red line with `text` (a complete line of the door's own,
/// ending in "\n\r", without colour), then the ENTER prompt.
void show_refusal(const char* text);

/// True when the caller's terminal shows the boxed layouts (ANSI or AVATAR).
bool caller_sees_boxes();

/// A horizontal rule of 79 characters: line-drawing for boxed callers,
/// dashes otherwise.
void send_rule();

/// A record's text (a question, an answer, a name), the one way every screen
/// shows one. It was typed by a caller, here or on another system, or put
/// into the file by hand, so it only ever shows itself: a backquote is shown,
/// never read as a colour description, and a control code is shown as its
/// PC glyph or "?", never sent to the caller's terminal to obey. Padded with
/// blanks to `width` characters; with `cut`, no longer than `width`.
void show_caller_text(std::string_view text, int width = 0, bool cut = false);
