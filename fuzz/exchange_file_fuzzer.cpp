// Exchange files arrive from other systems through the mailer; the side file
// is ours but lies on a disk that may damage it. Decoding must never read out
// of bounds nor reserve what the bytes cannot hold, and whatever decodes must
// encode to the very same bytes (one form per state, so a checksum or a
// signature over it means one thing).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/crc32.h"
#include "net/exchange_file.h"
#include "net/side_file.h"

namespace {

void decode_both(const std::uint8_t* data, std::size_t size) {
  ExchangeFile file;
  if (decode_exchange(data, size, file) == ExchangeStatus::ok) {
    const std::vector<std::uint8_t> again = encode_exchange(file);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
  }
  SideState side;
  if (decode_side(data, size, side) == SideStatus::ok) {
    const std::vector<std::uint8_t> again = encode_side(side);
    // Entries are kept by question and system: a repeated one is read once,
    // so a state of the format the encoder writes, written again, is never
    // longer than what was read. An older format is written as the new one.
    constexpr std::size_t VersionAt = 8;  // after "TALLYSID"
    const bool same_format = again.size() >= VersionAt + 2 &&
                             std::memcmp(data + VersionAt, again.data() + VersionAt, 2) == 0;
    if (same_format && again.size() > size) std::abort();
    // What is written reads back as a state that writes the very same bytes.
    SideState back;
    if (decode_side(again.data(), again.size(), back) != SideStatus::ok) std::abort();
    if (encode_side(back) != again) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  decode_both(data, size);
  // Again with the checksum made right, so that mutations reach the contents.
  if (size >= 4) {
    std::vector<std::uint8_t> fixed(data, data + size);
    const std::uint32_t crc = crc32(fixed.data(), size - 4);
    for (int i = 0; i < 4; ++i) fixed[size - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    decode_both(fixed.data(), size);
  }
  return 0;
}
