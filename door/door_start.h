// The door's start-up, from the command line to the main menu, and its
// hooks into the kit (configuration keywords, the before-exit step).
#pragma once

#include <string>
#include <vector>

#include "door/shared_open.h"
#include "kit/kit.h"

/// The errorlevel of a door whose data directory (-D, TALLY or tally) cannot
/// be entered: it ends before it makes any file.
constexpr int DoorExitNoDataDir = 12;

/// Plays one whole call: start-up, then the main menu. Never returns; the
/// call ends through kit_exit. `args` are the arguments without the program
/// name. `open_limit_seconds` is how long a held data file is retried.
[[noreturn]] void run_door(const std::vector<std::string>& args,
                           int open_limit_seconds = OpenWaitStandardSeconds);

/// The status-line personality for a kind of drop file.
const char* personality_for(DropFileKind kind);

/// The kit's configuration keyword hook: "ViewUnanswered" and "AllowAdd".
void door_config_keyword(const char* keyword, const char* value);

/// Judges the door's keywords (and tallymaint's) for the kit: nullptr for a
/// keyword nobody takes, "" for a sound line, else what is wrong.
const char* door_config_keyword_check(const char* keyword, const char* value);

/// The before-exit step: logs the votes of the call and restores the start
/// directory.
void door_before_exit();
