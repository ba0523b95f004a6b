/*
 * Builds and parses the file that carries one base's entries to a link. Encoding writes the signed
 * part, then the signature, then a CRC-32 over both. Decoding goes from cheap checks to costly
 * ones: size, magic, version, checksum, and only then the fields. It does not verify the
 * signature, which is left to the caller.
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

namespace {

constexpr std::uint8_t FlagFull = 1;
constexpr std::uint8_t FlagFresh = 2;

// Used for signing and for encoding alike, so the signed bytes are exactly the start of the
// encoded file. A field added here must be read at the same place in decode_exchange.
void write_signed_part(WireWriter& out, const ExchangeFile& file) {
  out.raw(reinterpret_cast<const std::uint8_t*>(Magic), sizeof Magic);
  out.u16(ExchangeFormatVersion);
  out.text(file.network);
  out.text(file.base);
  write_address(out, file.sender);
  write_address(out, file.receiver);
  out.u64(file.written);
  out.u32(file.header.incarnation);
  out.u8(static_cast<std::uint8_t>((file.header.full ? FlagFull : 0) |
                                   (file.header.fresh ? FlagFresh : 0)));
  out.u64(file.header.changes_from);
  out.u64(file.header.changes_to);
  out.u64(file.header.received);
  out.u32(static_cast<std::uint32_t>(file.entries.size()));
  for (const PollEntry& e : file.entries) write_entry(out, e);
}

}  // namespace

std::vector<std::uint8_t> exchange_signed_bytes(const ExchangeFile& file) {
  WireWriter out;
  write_signed_part(out, file);
  return out.bytes();
}

std::vector<std::uint8_t> encode_exchange(const ExchangeFile& file) {
  WireWriter out;
  write_signed_part(out, file);
  out.raw(file.signature.data(), file.signature.size());
  // The checksum is computed before its own four bytes are appended, so it covers everything ahead
  // of it, signature included.
  out.u32(crc32(out.bytes().data(), out.bytes().size()));
  return out.bytes();
}

ExchangeStatus decode_exchange(const std::uint8_t* data, std::size_t size, ExchangeFile& file) {
  file = {};
  if (size > MaxExchangeFileSize) return ExchangeStatus::too_large;
  // The least size is 8 + 2 + 4 = 14 bytes. Testing it first keeps memcmp and the reads of version
  // and checksum inside the buffer.
  if (size < sizeof Magic + 2 + 4 || std::memcmp(data, Magic, sizeof Magic) != 0) {
    return ExchangeStatus::not_exchange;
  }
  WireReader head(data + sizeof Magic, 2);
  // The version is looked at before the checksum, so a file of another format is reported as such
  // whatever its last four bytes hold.
  if (head.u16() != ExchangeFormatVersion) return ExchangeStatus::bad_format;
  WireReader tail(data + size - 4, 4);
  if (tail.u32() != crc32(data, size - 4)) return ExchangeStatus::bad_checksum;

  WireReader in(data + sizeof Magic + 2, size - sizeof Magic - 2 - 4);
  file.network = in.text(MaxNetworkNameLength);
  file.base = in.text(MaxBaseNameLength);
  file.sender = read_address(in);
  file.receiver = read_address(in);
  file.written = in.u64();
  file.header.incarnation = in.u32();
  const std::uint8_t flags = in.u8();
  if (flags & ~(FlagFull | FlagFresh)) in.fail();
  file.header.full = flags & FlagFull;
  file.header.fresh = flags & FlagFresh;
  file.header.changes_from = in.u64();
  file.header.changes_to = in.u64();
  file.header.received = in.u64();
  const std::uint32_t count = in.u32();
  // With 400 bytes left, a count above 10 is refused, since 400 / 40 = 10. This bounds the reserve
  // below by the size of the input.
  if (count > MaxExchangeEntries || count > in.left() / MinEntrySize) in.fail();
  if (in.ok()) file.entries.reserve(count);
  for (std::uint32_t i = 0; i < count && in.ok(); ++i) file.entries.push_back(read_entry(in));
  in.raw(file.signature.data(), file.signature.size());
  // Bytes left over count as damage too. The file is emptied because entries may already have been
  // read into it.
  if (!in.ok() || in.left() != 0) {
    file = {};
    return ExchangeStatus::damaged;
  }
  return ExchangeStatus::ok;
}
