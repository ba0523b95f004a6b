// Putting the terminal back as the program found it, from any exit path: a
// normal close, exit(), or a fatal signal. The signal path may only use
// async-signal-safe calls, so the bytes to send and the terminal modes to put
// back are prepared when the console starts.
#pragma once

#include <termios.h>

#include <string>

/// Remembers the terminal's modes (of `fd`) and the bytes that undo what the
/// full-screen mode did (`undo`: attributes off, cursor shown, keypad and
/// alternate screen off), and installs the handlers for SIGINT, SIGTERM,
/// SIGHUP and SIGQUIT and an exit() hook. `full_restore` is called on the
/// normal paths (exit(), terminal_restore_now) before the modes go back.
void terminal_restore_arm(int fd, const termios& modes, const std::string& undo,
                          void (*full_restore)());

/// Restores now (through `full_restore`, then the saved modes) and disarms;
/// later calls do nothing.
void terminal_restore_now();
