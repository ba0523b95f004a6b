// Byte-by-byte key decoding; see key_decoder.h for the rules.
#include "kit/key_decoder.h"

#include "platform/cp437.h"

namespace {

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
  if (d.utf8 && byte >= 0xC2 && byte <= 0xF4) {
    d.state = KeyDecoder::State::utf8_tail;
    d.utf8_needed = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    d.utf8_value = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
    return;
  }
  push_char(keys, byte);
}

}  // namespace

void key_decoder_feed(KeyDecoder& d, std::uint8_t byte, std::vector<Key>& keys) {
  using State = KeyDecoder::State;
  switch (d.state) {
    case State::ground:
      plain_byte(d, byte, keys);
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
        plain_byte(d, byte, keys);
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
      if (byte < 0x20 || byte > 0x3F || d.pending.size() >= KeySequenceMax) {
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
    case State::utf8_tail:
      if ((byte & 0xC0) != 0x80) {
        d.state = State::ground;  // broken sequence: drop it, read the byte anew
        plain_byte(d, byte, keys);
        return;
      }
      d.utf8_value = (d.utf8_value << 6) | (byte & 0x3F);
      if (--d.utf8_needed == 0) {
        d.state = State::ground;
        // The glyphs the PC shows for control codes (a note, a smiley) are
        // text when typed, never ENTER, backspace or ESC: they are dropped.
        int code = unicode_to_cp437(d.utf8_value);
        if (code >= 0x20 && code != 0x7F) push_char(keys, static_cast<std::uint8_t>(code));
      }
      return;
  }
}

bool key_decoder_waiting(const KeyDecoder& d) {
  return d.state == KeyDecoder::State::escape || d.state == KeyDecoder::State::csi ||
         d.state == KeyDecoder::State::ss3;
}

void key_decoder_flush_escape(KeyDecoder& d, std::vector<Key>& keys) {
  if (d.state == KeyDecoder::State::escape) push_char(keys, 0x1B);
  if (key_decoder_waiting(d)) {
    d.state = KeyDecoder::State::ground;
    d.pending.clear();
  }
}

void key_decoder_reset(KeyDecoder& d) {
  d.state = KeyDecoder::State::ground;
  d.pending.clear();
  d.utf8_needed = 0;
}
