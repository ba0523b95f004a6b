// Turns the bytes a terminal sends into keys. ENTER comes as CR, LF, CR LF or
// CR NUL depending on the terminal: each is one ENTER ('\r'). NUL bytes are
// dropped. ANSI key sequences (arrows, function keys) are consumed whole and
// reported as special keys, never as the letters they contain. ESC followed
// at once by a printable character is that character with Alt (the sysop's
// keys on a local terminal); ESC alone is reported when the caller of the
// decoder decides that the escape time has passed (flush_escape).
//
// Whatever the caller's terminal sends, a well-formed UTF-8 sequence is the
// CP437 letter it stands for (a UTF-8 caller under a BBS that converts the
// door's output but passes keys raw); every other byte is the CP437 key it
// is. A lead byte waits for the rest of its sequence as an ESC does, and is
// its CP437 key when the rest does not come within the escape time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/utf8_to_cp437.h"

struct Key {
  enum class Type { character, up, down, left, right, other_sequence, alt };
  Type type = Type::character;
  std::uint8_t code = 0;  // CP437 code for character and alt
};

struct KeyDecoder {
  // Internal state.
  enum class State { ground, escape, csi, ss3 };
  State state = State::ground;
  bool after_cr = false;
  std::string pending;  // bytes of an unfinished ESC sequence
  Utf8ToCp437 letters;  // an unfinished UTF-8 sequence
};

/// Feeds one byte; finished keys are appended to `keys`.
void key_decoder_feed(KeyDecoder& decoder, std::uint8_t byte, std::vector<Key>& keys);

/// True while an ESC (or an ESC sequence, or a UTF-8 sequence) waits for its
/// next byte.
bool key_decoder_waiting(const KeyDecoder& decoder);

/// The escape time has passed: a lone ESC becomes the ESC key, an unfinished
/// ESC sequence is dropped, the bytes of an unfinished UTF-8 sequence are
/// their CP437 keys.
void key_decoder_flush_escape(KeyDecoder& decoder, std::vector<Key>& keys);

/// Forgets any unfinished sequence (keys typed ahead are being dropped).
void key_decoder_reset(KeyDecoder& decoder);
