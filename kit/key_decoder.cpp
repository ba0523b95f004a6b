// Byte-by-byte key decoding; see key_decoder.h for the rules.
#include "kit/key_decoder.h"

namespace {

// Longest parameter run accepted inside one ESC [ sequence; a longer one is
// garbage and is dropped without turning into letters.
constexpr std::size_t max_sequence = 16;

void push_char(std::vector<Key>& keys, std::uint8_t code) {
  keys.push_back({Key::Type::character, code});
}

Key::Type final_key(char final) {
  switch (final) {
    case 'A':
      return Key::Type::up;
    case 'B':
      return Key::Type::down;
    case 'C':
      return Key::Type::right;
    case 'D':
      return Key::Type::left;
    default:
      return Key::Type::other_sequence;
  }
}

// A byte outside any sequence that is no part of UTF-8 either.
void plain_byte(KeyDecoder& d, std::uint8_t byte, std::vector<Key>& keys) {
  if (byte == '\r') {
    push_char(keys, '\r');
    d.after_cr = true;
    return;
  }
  if (byte == '\n') {
    if (!d.after_cr) push_char(keys, '\r');
    d.after_cr = false;
    return;
  }
  if (byte == 0) return;  // also the NUL of CR NUL: after_cr stays
  d.after_cr = false;
  if (byte == 0x1B) {
    d.state = KeyDecoder::State::escape;
    d.pending.assign(1, '\x1b');
    return;
  }
  push_char(keys, byte);
}

void push_letters(KeyDecoder& d, const std::string& letters, std::vector<Key>& keys) {
  if (letters.empty()) return;
  d.after_cr = false;
  for (char c : letters) {
    const auto code = static_cast<std::uint8_t>(c);
    // The glyphs the PC shows for control codes (a note, a smiley) are
    // text when typed, never ENTER, backspace or ESC: they are dropped.
    if (code >= 0x20 && code != 0x7F) push_char(keys, code);
  }
}

// A byte outside any ESC sequence: UTF-8 first, then the plain keys.
void ground_byte(KeyDecoder& d, std::uint8_t byte, std::vector<Key>& keys) {
  std::string letters;
  const bool taken = utf8_to_cp437_feed(d.letters, byte, letters);
  push_letters(d, letters, keys);
  if (!taken) plain_byte(d, byte, keys);
}

}  // namespace

void key_decoder_feed(KeyDecoder& d, std::uint8_t byte, std::vector<Key>& keys) {
  using State = KeyDecoder::State;
  switch (d.state) {
    case State::ground:
      ground_byte(d, byte, keys);
      return;
    case State::escape:
      if (byte == '[') {
        d.state = State::csi;
        d.pending += '[';
      } else if (byte == 'O') {
        d.state = State::ss3;
      } else if (byte == 0x1B) {
        push_char(keys, 0x1B);  // ESC ESC: the first was a lone ESC
      } else if (byte >= 0x20 && byte < 0x7F) {
        d.state = State::ground;
        keys.push_back({Key::Type::alt, byte});
      } else {
        d.state = State::ground;
        push_char(keys, 0x1B);
        ground_byte(d, byte, keys);
      }
      return;
    case State::csi:
      // The Linux console's F1-F5 are ESC [ [ A..E: one more introducer.
      if (byte == '[' && d.pending == "\x1b[") {
        d.pending += '[';
        return;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        bool double_bracket = d.pending == "\x1b[[";
        d.state = State::ground;
        d.pending.clear();
        keys.push_back(
            {double_bracket ? Key::Type::other_sequence : final_key(static_cast<char>(byte)), 0});
        return;
      }
      if (byte < 0x20 || byte > 0x3F || d.pending.size() >= max_sequence) {
        d.state = State::ground;  // not a key sequence: drop what was read
        d.pending.clear();
        if (byte < 0x20) plain_byte(d, byte, keys);
        return;
      }
      d.pending += static_cast<char>(byte);
      return;
    case State::ss3:
      d.state = State::ground;
      d.pending.clear();
      keys.push_back({final_key(static_cast<char>(byte)), 0});
      return;
  }
}

bool key_decoder_waiting(const KeyDecoder& d) {
  return d.state == KeyDecoder::State::escape || d.state == KeyDecoder::State::csi ||
         d.state == KeyDecoder::State::ss3 || utf8_to_cp437_holding(d.letters);
}

void key_decoder_flush_escape(KeyDecoder& d, std::vector<Key>& keys) {
  if (d.state == KeyDecoder::State::escape) push_char(keys, 0x1B);
  d.state = KeyDecoder::State::ground;
  d.pending.clear();
  std::string letters;
  utf8_to_cp437_flush(d.letters, letters);
  push_letters(d, letters, keys);
}

void key_decoder_reset(KeyDecoder& d) {
  d.state = KeyDecoder::State::ground;
  d.pending.clear();
  d.letters = Utf8ToCp437{};
}
