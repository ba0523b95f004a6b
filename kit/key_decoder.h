// Turns the bytes a terminal sends into keys. ENTER comes as CR, LF, CR LF or
// CR NUL depending on the terminal: each is one ENTER ('\r'). NUL bytes are
// dropped. ANSI key sequences (arrows, function keys) are consumed whole and
// reported as special keys, never as the letters they contain. ESC followed
// at once by a printable character is that character with Alt (the sysop's
// keys on a local terminal); ESC alone is reported when the caller of the
// decoder decides that the escape time has passed (flush_escape).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Key {
  enum class Type { character, up, down, left, right, other_sequence, alt };
  Type type = Type::character;
  std::uint8_t code = 0;  // CP437 code for character and alt
};

/// The longest unfinished sequence the decoder holds: a longer parameter run
/// inside one ESC [ is garbage, dropped without turning into letters.
constexpr std::size_t KeySequenceMax = 16;

struct KeyDecoder {
  bool utf8 = false;  // the terminal sends UTF-8: decode into CP437

  // Internal state.
  enum class State { ground, escape, csi, ss3, utf8_tail };
  State state = State::ground;
  bool after_cr = false;
  std::string pending;  // bytes of an unfinished sequence
  int utf8_needed = 0;
  char32_t utf8_value = 0;
};

/// Feeds one byte; finished keys are appended to `keys`.
void key_decoder_feed(KeyDecoder& decoder, std::uint8_t byte, std::vector<Key>& keys);

/// True while an ESC (or an ESC sequence) waits for its next byte.
bool key_decoder_waiting(const KeyDecoder& decoder);

/// The escape time has passed: a lone ESC becomes the ESC key, an unfinished
/// sequence is dropped.
void key_decoder_flush_escape(KeyDecoder& decoder, std::vector<Key>& keys);

/// Forgets any unfinished sequence (keys typed ahead are being dropped).
void key_decoder_reset(KeyDecoder& decoder);
