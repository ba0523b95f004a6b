/*
 * Turns integers and texts into little-endian bytes and back. Wider integers are built from
 * narrower ones, so u8 and take settle byte order and bounds for them all. After a failed read the
 * reader yields zeros or empty texts until the decoder looks at ok().
 */
#include "net/wire.h"

#include <cstring>

void WireWriter::u16(std::uint16_t v) {
  u8(static_cast<std::uint8_t>(v));
  u8(static_cast<std::uint8_t>(v >> 8));
}

void WireWriter::u32(std::uint32_t v) {
  u16(static_cast<std::uint16_t>(v));
  u16(static_cast<std::uint16_t>(v >> 16));
}

void WireWriter::u64(std::uint64_t v) {
  u32(static_cast<std::uint32_t>(v));
  u32(static_cast<std::uint32_t>(v >> 32));
}

void WireWriter::text(const std::string& s) {
  // Longer texts are cut: 300 bytes go out as length 255 and the first 255.
  const std::size_t n = s.size() > 255 ? 255 : s.size();
  u8(static_cast<std::uint8_t>(n));
  raw(reinterpret_cast<const std::uint8_t*>(s.data()), n);
}

void WireWriter::raw(const std::uint8_t* data, std::size_t size) {
  bytes_.insert(bytes_.end(), data, data + size);
}

bool WireReader::take(std::size_t n) {
  // Subtracting cannot wrap, as at_ never passes size_; at_ + n could.
  if (!ok_ || size_ - at_ < n) {
    ok_ = false;
    return false;
  }
  return true;
}

std::uint8_t WireReader::u8() {
  if (!take(1)) return 0;
  return data_[at_++];
}

std::uint16_t WireReader::u16() {
  // Read in its own statement, since the operands of | have no fixed order.
  const std::uint16_t lo = u8();
  return static_cast<std::uint16_t>(lo | (u8() << 8));
}

std::uint32_t WireReader::u32() {
  const std::uint32_t lo = u16();
  return lo | (static_cast<std::uint32_t>(u16()) << 16);
}

std::uint64_t WireReader::u64() {
  const std::uint64_t lo = u32();
  return lo | (static_cast<std::uint64_t>(u32()) << 32);
}

std::string WireReader::text(std::size_t max) {
  const std::size_t n = u8();
  // The failure makes take refuse, so nothing is copied.
  if (n > max) fail();
  if (!take(n)) return {};
  std::string s(reinterpret_cast<const char*>(data_ + at_), n);
  at_ += n;
  return s;
}

void WireReader::raw(std::uint8_t* out, std::size_t size) {
  if (!take(size)) {
    std::memset(out, 0, size);
    return;
  }
  std::memcpy(out, data_ + at_, size);
  at_ += size;
}
