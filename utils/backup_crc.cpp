/*
 * Computes two checksums, CRC-32 and CRC-32C, as running values: a result passed back in as crc
 * continues over the next bytes, with 0 to start. Both can use eight lookup tables built on first
 * use, but CRC-32C takes the processor's own instruction instead on x86-64 with SSE4.2.
 */
#include "utils/backup_crc.h"

#include <array>
#include <cstring>

namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

// Eight tables: eight bytes per step, each through its own table (the
// classic "slicing by 8"), several times the speed of a byte at a time.
Tables make_tables(std::uint32_t polynomial) {
  Tables t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? polynomial ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (std::uint32_t n = 0; n < 256; ++n) {
    // t[k][n] is the effect of byte n followed by k zero bytes, so each table extends the one
    // before it by one zero byte.
    for (std::size_t k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
  }
  return t;
}

std::uint32_t sliced(const Tables& t, std::uint32_t crc, const std::uint8_t* p, std::size_t size) {
  crc = ~crc;
  for (; size >= 8; size -= 8, p += 8) {
    std::uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + 4, 4);
    // The first byte in memory must be the lowest of low, as the table order below assumes.
    if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) {
      low = __builtin_bswap32(low);
      high = __builtin_bswap32(high);
    }
    low ^= crc;
    // The first of the eight bytes has seven after it and so uses t[7]; the last uses t[0]. The
    // old crc reaches only the first four.
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^
          t[0][high >> 24];
  }
  for (; size > 0; --size, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) std::uint32_t crc32c_instruction(std::uint32_t crc,
                                                                   const std::uint8_t* p,
                                                                   std::size_t size) {
  std::uint64_t c = ~crc;
  for (; size >= 8; size -= 8, p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    c = __builtin_ia32_crc32di(c, word);
  }
  std::uint32_t c32 = static_cast<std::uint32_t>(c);
  for (; size > 0; --size, ++p) c32 = __builtin_ia32_crc32qi(c32, *p);
  return ~c32;
}

bool has_crc32c_instruction() {
  static const bool has = __builtin_cpu_supports("sse4.2");
  return has;
}
#endif

}  // namespace

std::uint32_t backup_crc32(std::uint32_t crc, const void* bytes, std::size_t size) {
  static const Tables tables = make_tables(0xEDB88320u);
  return sliced(tables, crc, static_cast<const std::uint8_t*>(bytes), size);
}

std::uint32_t backup_crc32c(std::uint32_t crc, const void* bytes, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
#if defined(__x86_64__)
  // The check must come first: without SSE4.2 the instruction would fault.
  if (has_crc32c_instruction()) return crc32c_instruction(crc, p, size);
#endif
  static const Tables tables = make_tables(0x82F63B78u);
  return sliced(tables, crc, p, size);
}
