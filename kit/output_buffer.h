// The bytes the kit has not yet written to the caller. A screen adds to it a
// few bytes at a time, hundreds of times: a plain buffer whose room is kept
// from screen to screen, added to in place.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

class OutputBuffer {
 public:
  std::size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }
  const char* data() const { return bytes_.get(); }
  void clear() { used_ = 0; }

  void append(const char* bytes, std::size_t count) {
    if (count > room_ - used_) grow(count);
    if (count > 0) std::memcpy(bytes_.get() + used_, bytes, count);
    used_ += count;
  }
  void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }

  /// Puts `count` bytes in at `at`, moving what follows along.
  void insert(std::size_t at, const char* bytes, std::size_t count) {
    if (count > room_ - used_) grow(count);
    std::memmove(bytes_.get() + at + count, bytes_.get() + at, used_ - at);
    std::memcpy(bytes_.get() + at, bytes, count);
    used_ += count;
  }

  void swap(OutputBuffer& other) {
    std::swap(bytes_, other.bytes_);
    std::swap(used_, other.used_);
    std::swap(room_, other.room_);
  }

 private:
  void grow(std::size_t count) {
    std::size_t room = room_ > 0 ? room_ : 8192;
    while (room - used_ < count) room *= 2;
    auto bytes = std::make_unique_for_overwrite<char[]>(room);
    if (used_ > 0) std::memcpy(bytes.get(), bytes_.get(), used_);
    bytes_ = std::move(bytes);
    room_ = room;
  }

  std::unique_ptr<char[]> bytes_;
  std::size_t used_ = 0, room_ = 0;
};
