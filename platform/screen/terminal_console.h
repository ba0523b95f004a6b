// The console on a Linux terminal, through ncursesw.
//
// The model is drawn with CP437 shown as Unicode, the 16 colours, blink and
// the cursor; only cells that changed since the last frame are sent. Keys
// arrive as PC key codes: the terminal's own sequences (from terminfo) plus a
// table of common xterm sequences (key_sequences.h).
//
// The terminal is put back as it was (normal screen, cursor shown, saved
// modes) when the console is closed or destroyed, when the program exits
// through exit(), and on SIGINT, SIGTERM, SIGHUP and SIGQUIT, after which the
// signal takes its normal course. Ctrl-C is read as the key 3 while keys are
// read; in read_line the terminal's interrupt (and quit) key ends the line
// with LineRead::interrupted, so the program ends its own way.
#pragma once

#include <memory>
#include <string>

#include "platform/screen/console.h"

struct TerminalOptions {
  /// How long an ESC waits for the next byte of a key sequence before it
  /// counts as the Esc key. A local terminal needs little; a remote one over
  /// a slow link more.
  int escape_wait_ms = 50;
  /// Show attribute bit 7 as a bright background instead of blink.
  bool bright_backgrounds = false;
  /// Where the terminal can change its cursor's shape, show the PC's
  /// blinking underline while the cursor is on.
  bool underline_cursor = true;
};

/// Starts the console on the process's terminal (standard input and output).
/// Only one can be open at a time. On failure (not a terminal, unknown
/// terminal type) returns nullptr with `error` set. A terminal smaller than
/// 80 x 25 is no failure: it shows the top left part of the screen.
std::unique_ptr<Console> open_terminal_console(const TerminalOptions& options, std::string& error);
