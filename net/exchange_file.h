// The exchange file one system sends its links: the whole merged state of
// one networked base.
//
//   8 bytes  "TALLYNET"
//   u16      format version (1)
//   text     network name
//   text     base name (at most 8 characters)
//   address  sender
//   u64      written, seconds since 1970
//   u32      number of entries (at most MaxExchangeEntries)
//   entries  (entry_codec.h)
//   u32      CRC-32 of every byte before it
// The file is read as untrusted input: sizes are bounded, and a file with
// anything after its checksum is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/poll_state.h"

constexpr std::uint16_t ExchangeFormatVersion = 1;
constexpr std::uint32_t MaxExchangeEntries = 65536;
constexpr std::size_t MaxExchangeFileSize = 16u << 20;
constexpr std::size_t MaxNetworkNameLength = 32;
constexpr std::size_t MaxBaseNameLength = 8;

struct ExchangeFile {
  std::string network;
  std::string base;
  FtnAddress sender;
  std::uint64_t written = 0;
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
