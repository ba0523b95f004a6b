// How the kit ends a call and the program, inside the kit; the door's
// kit_exit is in kit.h.
#pragma once

#include <string>

[[noreturn]] void kit_end_call(int errorlevel, bool hang_up, const std::string& exit_line);
[[noreturn]] void kit_carrier_lost();
[[noreturn]] void kit_end_program(int errorlevel);
