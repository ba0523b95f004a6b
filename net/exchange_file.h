// The exchange file one system sends a link: the entries of one networked
// base the link has not been sent yet, or (now and then) all of them.
//
//   8 bytes  "TALLYNET"
//   u16      format version (3)
//   text     network name
//   text     base name (at most 8 characters)
//   address  sender
//   address  receiver
//   u64      written, seconds since 1970
//   u32      the sender's incarnation, that its counts of changes belong to
//   u8       flags: 1 the file carries the whole state, 2 the sender was
//            begun afresh and asks for everything
//   u64      the sender's changes before this file (0 with the whole state)
//   u64      the sender's changes up to this file
//   u64      the receiver's changes the sender holds without a gap
//   u32      number of entries (at most MaxExchangeEntries)
//   entries  (entry_codec.h)
//   64 bytes the sender's signature of every byte before it
//   u32      CRC-32 of every byte before it
// The file is read as untrusted input: sizes are bounded, and a file with
// anything after its checksum is refused. Whatever routes (sender, receiver,
// counts, acknowledgement) is signed by the sender and checked against the
// link it came from; each entry is signed by its own system as well, since
// entries travel on past the link that brought them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/link_marks.h"
#include "net/poll_state.h"

constexpr std::uint16_t ExchangeFormatVersion = 3;
constexpr std::uint32_t MaxExchangeEntries = 65536;
constexpr std::size_t MaxExchangeFileSize = 16u << 20;
constexpr std::size_t MaxNetworkNameLength = 32;
constexpr std::size_t MaxBaseNameLength = 8;

struct ExchangeFile {
  std::string network;
  std::string base;
  FtnAddress sender;
  FtnAddress receiver;
  std::uint64_t written = 0;
  ExchangeHeader header;
  std::vector<PollEntry> entries;
  Signature signature{};  // the sender's, of the file before it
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

/// The bytes the sender signs: the file up to its signature.
std::vector<std::uint8_t> exchange_signed_bytes(const ExchangeFile& file);

ExchangeStatus decode_exchange(const std::uint8_t* data, std::size_t size, ExchangeFile& file);
