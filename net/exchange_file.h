// The exchange file one system sends a link: the entries of one networked
// base the link has not been sent yet, or (now and then) all of them.
//
//   8 bytes  "TALLYNET"
//   u16      format version (2)
//   text     network name
//   text     base name (at most 8 characters)
//   address  sender
//   u64      written, seconds since 1970
//   u8       flags: 1 the file carries the whole state
//   u64      the sender's changes before this file (0 with the whole state)
//   u64      the sender's changes up to this file
//   u64      the receiver's changes the sender holds without a gap
//   u32      number of entries (at most MaxExchangeEntries)
//   entries  (entry_codec.h)
//   u32      CRC-32 of every byte before it
// The file is read as untrusted input: sizes are bounded, and a file with
// anything after its checksum is refused. The header only routes: the
// entries' signatures cover network and base, the sender is not trusted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/poll_state.h"

constexpr std::uint16_t ExchangeFormatVersion = 2;
constexpr std::uint32_t MaxExchangeEntries = 65536;
constexpr std::size_t MaxExchangeFileSize = 16u << 20;
constexpr std::size_t MaxNetworkNameLength = 32;
constexpr std::size_t MaxBaseNameLength = 8;

struct ExchangeFile {
  std::string network;
  std::string base;
  FtnAddress sender;
  std::uint64_t written = 0;
  bool full = false;
  std::uint64_t changes_from = 0;  // what the receiver was sent before, in the sender's count
  std::uint64_t changes_to = 0;
  std::uint64_t received = 0;  // of the receiver's own count
  std::vector<PollEntry> entries;
};

enum class ExchangeStatus {
  ok,
  too_large,
  not_exchange,  // no magic at the start
  bad_format,    // a format version this program does not know
  bad_checksum,
  damaged,  // the checksum matched but the contents do not parse
};

const char* exchange_status_text(ExchangeStatus status);

std::vector<std::uint8_t> encode_exchange(const ExchangeFile& file);

ExchangeStatus decode_exchange(const std::uint8_t* data, std::size_t size, ExchangeFile& file);
