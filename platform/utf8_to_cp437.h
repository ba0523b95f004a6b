// UTF-8 turned into CP437, for text that may come in either: a caller's
// keys, a name from a BBS's drop file. A well-formed UTF-8 sequence becomes
// the CP437 code of its character ('?' when CP437 has none); every byte that
// is no part of a well-formed sequence stays the CP437 byte it is, so CP437
// text passes unchanged unless it happens to hold a well-formed sequence.
//
// Well-formed means the shortest form of a character up to U+10FFFF that is
// no surrogate: a lead byte C2-F4 followed by exactly the continuation bytes
// its character needs, each in its allowed range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Decodes byte by byte, for bytes that arrive one at a time: the lead byte
/// of a sequence is held until its continuation bytes have come.
struct Utf8ToCp437 {
  std::uint8_t held[4] = {};
  int held_count = 0;  // bytes of an unfinished sequence
  int length = 0;      // bytes that sequence has in all
};

/// Feeds one byte and appends to `cp437` what is settled: a finished
/// sequence as its CP437 code (the control codes 0x01-0x1F and 0x7F for the
/// PC's glyphs at those codes), held bytes that turned out to be no sequence
/// as themselves. Returns false, taking nothing, for an ASCII byte that is no
/// part of a sequence (held bytes it ended are already in `cp437`): the
/// caller handles that byte itself.
bool utf8_to_cp437_feed(Utf8ToCp437& decoder, std::uint8_t byte, std::string& cp437);

/// True while the bytes of an unfinished sequence are held.
bool utf8_to_cp437_holding(const Utf8ToCp437& decoder);

/// No more bytes come in time: held bytes go to `cp437` as themselves.
void utf8_to_cp437_flush(Utf8ToCp437& decoder, std::string& cp437);

/// Decodes a whole text.
std::string utf8_to_cp437(std::string_view text);
