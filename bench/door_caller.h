// What a caller types at the door and the bytes that end each screen: the
// benchmarks wait for these, as a caller waits for the prompt, before they
// type the next key.
#pragma once

#include <string>

#include "bench/pty_session.h"

namespace door_screen_end {
inline const std::string banner = "] to continue.\n\r";
inline const std::string menu = "[ ]\b\b";
inline const std::string chooser = "uit.\n\r";
inline const std::string voting = "to quit : ";
// The boxed results end with the bottom border's shadow, after its prompt
// (the door moves the cursor over the shadow's blank start).
inline const std::string results_prompt = " Press Enter";
inline const std::string results = "\xbc\x1b[0m\xb1\xb1\n\r\x1b[8C" + std::string(64, '\xb1');
}  // namespace door_screen_end

/// The keys of one vote round, typed at the chooser: the first question
/// listed, answer 3, ENTER after the results.
namespace door_round_keys {
inline const std::string choose = "1";
inline const std::string answer = "3\r";
inline const std::string next = "\r";
}  // namespace door_round_keys

/// Where the results of the vote typed at `from` end in the output, or npos.
inline std::size_t results_end(const PtySession& pty, std::size_t from) {
  const std::size_t prompt = pty.find(door_screen_end::results_prompt, from);
  return prompt == std::string::npos ? prompt : pty.find(door_screen_end::results, prompt);
}

/// From the start to the chooser's first screen: ENTER at the banner, V at
/// the menu. The menu drops keys typed while it draws, so V is typed again
/// when no list follows. Returns the position after the chooser, or npos.
inline std::size_t enter_chooser(PtySession& pty) {
  std::size_t at = pty.wait_for(door_screen_end::banner, 0);
  if (at == std::string::npos || !pty.send("\r")) return std::string::npos;
  at = pty.wait_for(door_screen_end::menu, at);
  if (at == std::string::npos) return at;
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (!pty.send("V")) return std::string::npos;
    const std::int64_t deadline = monotonic_ns() + 200000000;
    while (monotonic_ns() < deadline) {
      const std::size_t list = pty.find(door_screen_end::chooser, at);
      if (list != std::string::npos) return list;
      if (!pty.read_some(20)) return std::string::npos;
    }
  }
  return std::string::npos;
}
