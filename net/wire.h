// Little-endian byte writing and bounded reading for the network's files.
// The reader trusts nothing: every read checks what is left, every text its
// length, and the first failure sticks, so a decoder checks `ok()` once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class WireWriter {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void u64(std::uint64_t v);
  /// A text of at most 255 bytes, as its length byte and its bytes.
  void text(const std::string& s);
  void raw(const std::uint8_t* data, std::size_t size);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

class WireReader {
 public:
  WireReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::uint64_t u64();
  /// A text written by WireWriter::text; fails when longer than `max`.
  std::string text(std::size_t max);
  void raw(std::uint8_t* out, std::size_t size);

  /// Marks the read failed (a value out of its range).
  void fail() { ok_ = false; }
  bool ok() const { return ok_; }
  std::size_t left() const { return ok_ ? size_ - at_ : 0; }

 private:
  bool take(std::size_t n);

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool ok_ = true;
};
