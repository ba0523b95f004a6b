// Bytes a caller's terminal sends, turned into keys: any byte sequence, in
// UTF-8 or CP437 mode, including broken escape sequences and broken UTF-8.
// The decoder must never hold more than a bounded sequence, and after the
// escape time has passed it must be back at rest.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kit/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  KeyDecoder decoder;
  decoder.utf8 = (data[0] & 1) != 0;
  std::vector<Key> keys;
  for (std::size_t i = 1; i < size; ++i) {
    key_decoder_feed(decoder, data[i], keys);
    // An endless "sequence" is held no further than the decoder's bound.
    if (decoder.pending.size() > KeySequenceMax) std::abort();
  }
  key_decoder_flush_escape(decoder, keys);
  if (key_decoder_waiting(decoder)) std::abort();
  // NUL never reaches the door, and a raw line feed always arrives as ENTER.
  // (A UTF-8 terminal can still send the glyph that CP437 keeps at 0x0A.)
  for (const Key& key : keys) {
    if (key.type == Key::Type::character && key.code == 0) std::abort();
    if (!decoder.utf8 && key.type == Key::Type::character && key.code == '\n') std::abort();
  }
  if (keys.size() > size) std::abort();
  return 0;
}
