/*
 * Packs an ExchangeFile into one checksummed byte block and unpacks it again. decode_exchange
 * checks size, magic, version and checksum in that order before it parses anything else, and each
 * failure has its own status. The body then goes through one WireReader whose failure is sticky,
 * so it is tested before entries are reserved, during the loop and at the end. On any status but
 * ok the output file is left empty.
 */
#include "net/exchange_file.h"

#include <cstring>

#include "net/crc32.h"
#include "net/entry_codec.h"

namespace {

constexpr char Magic[8] = {'T', 'A', 'L', 'L', 'Y', 'N', 'E', 'T'};

// Every entry takes at least this many bytes, so a count larger than the
// file could hold is refused before anything is reserved for it.
constexpr std::size_t MinEntrySize = 40;

}  // namespace

const char* exchange_status_text(ExchangeStatus status) {
  switch (status) {
    case ExchangeStatus::ok:
      return "ok";
    case ExchangeStatus::too_large:
      return "file too large";
    case ExchangeStatus::not_exchange:
      return "not an exchange file";
    case ExchangeStatus::bad_format:
      return "unknown format version";
    case ExchangeStatus::bad_checksum:
      return "bad checksum";
    case ExchangeStatus::damaged:
      return "damaged contents";
  }
  return "?";
}

std::vector<std::uint8_t> encode_exchange(const ExchangeFile& file) {
  WireWriter out;
  out.raw(reinterpret_cast<const std::uint8_t*>(Magic), sizeof Magic);
  out.u16(ExchangeFormatVersion);
  out.text(file.network);
  out.text(file.base);
  write_address(out, file.sender);
  out.u64(file.written);
  out.u8(file.full ? 1 : 0);
  out.u64(file.changes_from);
  out.u64(file.changes_to);
  out.u64(file.received);
  out.u32(static_cast<std::uint32_t>(file.entries.size()));
  for (const PollEntry& e : file.entries) write_entry(out, e);
  // The sum is computed before out.u32 appends it, so it covers all bytes but itself.
  out.u32(crc32(out.bytes().data(), out.bytes().size()));
  return out.bytes();
}

ExchangeStatus decode_exchange(const std::uint8_t* data, std::size_t size, ExchangeFile& file) {
  file = {};
  if (size > MaxExchangeFileSize) return ExchangeStatus::too_large;
  // At least 14 bytes are needed, which keeps the size subtractions below from wrapping under
  // zero.
  if (size < sizeof Magic + 2 + 4 || std::memcmp(data, Magic, sizeof Magic) != 0) {
    return ExchangeStatus::not_exchange;
  }
  WireReader head(data + sizeof Magic, 2);
  // The version is tested before the checksum, so a file of another format is reported as that and
  // not as damage.
  if (head.u16() != ExchangeFormatVersion) return ExchangeStatus::bad_format;
  WireReader tail(data + size - 4, 4);
  if (tail.u32() != crc32(data, size - 4)) return ExchangeStatus::bad_checksum;

  WireReader in(data + sizeof Magic + 2, size - sizeof Magic - 2 - 4);
  file.network = in.text(MaxNetworkNameLength);
  file.base = in.text(MaxBaseNameLength);
  file.sender = read_address(in);
  file.written = in.u64();
  const std::uint8_t flags = in.u8();
  if (flags > 1) in.fail();
  file.full = flags == 1;
  file.changes_from = in.u64();
  file.changes_to = in.u64();
  file.received = in.u64();
  const std::uint32_t count = in.u32();
  // With 80 bytes left, at most 80 / 40 = 2 entries are believed; a count of 3 fails.
  if (count > MaxExchangeEntries || count > in.left() / MinEntrySize) in.fail();
  if (in.ok()) file.entries.reserve(count);
  for (std::uint32_t i = 0; i < count && in.ok(); ++i) file.entries.push_back(read_entry(in));
  // Bytes left over after the last entry count as damage too, even though the checksum matched.
  if (!in.ok() || in.left() != 0) {
    file = {};
    return ExchangeStatus::damaged;
  }
  return ExchangeStatus::ok;
}
