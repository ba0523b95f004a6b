// Key sequences that terminals send and terminfo descriptions often leave
// out (Ctrl with the cursor keys, the rxvt and Linux console forms, keypad
// modes), turned into PC keys. One row per sequence in key_sequences.cpp.
//
// The matcher answers as tmux's does: the bytes are a known key, need more
// bytes, are an escape sequence of a key we do not know (to be dropped whole),
// or are no sequence at all (the ESC is a key of its own).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/screen/pc_keys.h"

struct KeySequence {
  const char* bytes;  // starts with ESC
  PcKey key;
};

/// Every row of the table.
std::span<const KeySequence> xterm_key_sequences();

enum class KeyMatch {
  key,             // `key` and `length` are set
  need_more,       // a prefix of a known key or of an unfinished CSI/SS3 sequence
  unknown,         // a complete CSI or SS3 sequence of `length` bytes, no key
  not_a_sequence,  // ESC followed by something else: the ESC is a key itself
};

/// Matches `bytes` (starting with ESC) against the table.
KeyMatch match_key_sequence(std::string_view bytes, PcKey& key, std::size_t& length);
