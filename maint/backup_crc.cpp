#include "maint/backup_crc.h"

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
    if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) {
      low = __builtin_bswap32(low);
      high = __builtin_bswap32(high);
    }
    low ^= crc;
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^
          t[0][high >> 24];
  }
  for (; size > 0; --size, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

#if defined(__x86_64__)
// The instruction takes three cycles to give its result and can start one
// every cycle, so three streams run side by side: the data goes in stripes
// of three, each summed on its own from a zero state, and the three sums
// are joined by moving the first two along as if zeros followed them
// (a linear map of the state, a 32 x 32 bit matrix).
constexpr std::size_t Stripe = 8192;

using Matrix = std::array<std::uint32_t, 32>;

std::uint32_t times(const Matrix& m, std::uint32_t v) {
  std::uint32_t r = 0;
  for (std::size_t i = 0; v != 0; ++i, v >>= 1) {
    if (v & 1) r ^= m[i];
  }
  return r;
}

Matrix square(const Matrix& m) {
  Matrix r{};
  for (std::size_t i = 0; i < 32; ++i) r[i] = times(m, m[i]);
  return r;
}

// The state after `bytes` zero bytes, as a matrix (bytes a power of two).
Matrix zeros_operator(std::size_t bytes) {
  Matrix m{};
  m[0] = 0x82F63B78u;  // one zero bit
  for (std::size_t i = 1; i < 32; ++i) m[i] = 1u << (i - 1);
  for (int k = 0; k < 3; ++k) m = square(m);  // one byte
  for (std::size_t n = 1; n < bytes; n *= 2) m = square(m);
  return m;
}

__attribute__((target("sse4.2"))) std::uint64_t stream(std::uint64_t c, const std::uint8_t* p,
                                                       std::size_t size) {
  for (; size >= 8; size -= 8, p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    c = __builtin_ia32_crc32di(c, word);
  }
  for (; size > 0; --size, ++p) c = __builtin_ia32_crc32qi(static_cast<std::uint32_t>(c), *p);
  return c;
}

__attribute__((target("sse4.2"))) std::uint32_t crc32c_instruction(std::uint32_t crc,
                                                                   const std::uint8_t* p,
                                                                   std::size_t size) {
  static const Matrix one_stripe = zeros_operator(Stripe);
  std::uint32_t c = ~crc;
  for (; size >= 3 * Stripe; size -= 3 * Stripe, p += 3 * Stripe) {
    std::uint64_t a = c, b = 0, d = 0;
    for (std::size_t at = 0; at < Stripe; at += 8) {
      std::uint64_t wa, wb, wd;
      std::memcpy(&wa, p + at, 8);
      std::memcpy(&wb, p + Stripe + at, 8);
      std::memcpy(&wd, p + 2 * Stripe + at, 8);
      a = __builtin_ia32_crc32di(a, wa);
      b = __builtin_ia32_crc32di(b, wb);
      d = __builtin_ia32_crc32di(d, wd);
    }
    c = times(one_stripe,
              times(one_stripe, static_cast<std::uint32_t>(a)) ^ static_cast<std::uint32_t>(b)) ^
        static_cast<std::uint32_t>(d);
  }
  return ~static_cast<std::uint32_t>(stream(c, p, size));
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
  if (has_crc32c_instruction()) return crc32c_instruction(crc, p, size);
#endif
  static const Tables tables = make_tables(0x82F63B78u);
  return sliced(tables, crc, p, size);
}
