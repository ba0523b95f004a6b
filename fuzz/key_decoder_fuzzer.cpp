// Bytes a caller's terminal sends, turned into keys: any byte sequence, UTF-8
// or CP437, including broken escape sequences and broken UTF-8.
// The decoder must never hold more than a bounded sequence, and after the
// escape time has passed it must be back at rest.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kit/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (std::size_t i = 0; i < size; ++i) {
    key_decoder_feed(decoder, data[i], keys);
    // An endless "sequence" must not grow without bound.
    if (decoder.pending.size() > 64) std::abort();
    // A UTF-8 sequence held is at most its lead and two continuations.
    if (decoder.letters.held_count > 3) std::abort();
  }
  key_decoder_flush_escape(decoder, keys);
  if (key_decoder_waiting(decoder)) std::abort();
  // NUL never reaches the door, and a line feed always arrives as ENTER
  // (also the glyph that CP437 keeps at 0x0A, typed on a UTF-8 terminal).
  for (const Key& key : keys) {
    if (key.type == Key::Type::character && (key.code == 0 || key.code == '\n')) std::abort();
  }
  if (keys.size() > size) std::abort();
  return 0;
}
