// The console of the sysop's command-line tools (not the editor's,
// platform/screen/console.h, nor the door kit's sysop console, kit/kit.h).
//
// The tools write CP437 text with "\n\r" line ends, colours, a cleared screen
// and, for tallymaint, a text window below its banner. On a terminal the
// colours, the clearing and the window become ANSI sequences; anywhere else
// (a pipe, a log, a test) only the text is written, so that output stays
// plain. CP437 characters are always written as UTF-8.
//
// Output is gathered and written in large pieces; it reaches the console at
// the latest when the program restores the console at its end, before every
// pause, and with every rewrite of a progress line (progress_line.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/pc_colours.h"

struct ToolConsole {
  int fd = -1;            // where the bytes go; -1 keeps them in `captured`
  bool terminal = false;  // write ANSI colours, clearing, window and bell
  bool window_set = false;
  // A log (not a terminal): every line begins with the date and time, and
  // carries no CR and no blank line. Set by the tool that writes to logs.
  bool dated = false;
  bool mid_line = false;  // a dated line has begun
  std::string captured;
  std::string pending;  // written to `fd` by console_flush
};

/// The console on standard output; ANSI only when it is a terminal.
ToolConsole console_on_stdout();

/// A console that keeps every byte in `captured` (for tests).
ToolConsole console_capture(bool terminal = false);

/// Writes out what is gathered. A closed console is no reason to stop the
/// work, so a failed write is not reported.
void console_flush(ToolConsole& console);

/// Writes CP437 text.
void console_write(ToolConsole& console, std::string_view cp437_text);

/// Writes formatted text. The format is CP437; the arguments are passed as
/// they are (file names and the program's path are the system's own bytes).
void console_printf(ToolConsole& console, const char* cp437_format, ...)
    __attribute__((format(printf, 2, 3)));

/// Clears the screen and puts the cursor at the top left (terminal only).
void console_clear(ToolConsole& console);

/// Sets the text colour (terminal only).
void console_colour(ToolConsole& console, int pc_colour);

/// Limits output to rows `top` to `bottom` (1-based, full width) and puts the
/// cursor at the window's top left (terminal only).
void console_window(ToolConsole& console, int top, int bottom);

/// The terminal bell, which stands for the PC speaker's tone, and the pause
/// that kept the tone on. Without a terminal nobody is there to hear it, so
/// neither writes anything or waits.
void console_bell(ToolConsole& console);
void console_hold_tone(ToolConsole& console, int seconds);

/// Puts the terminal back as the program found it: default colours, and the
/// whole screen as the scrolling area with the cursor where it is. Flushes.
void console_restore(ToolConsole& console);
