// The backups' checksums against the standard check values and a plain
// bit-by-bit computation, over lengths around the processor's stripes and
// split anywhere.
#include "maint/backup_crc.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The reference for both sums: the register starts as all ones, takes each byte low bit first and
// is inverted at the end, as the tested functions do when started from 0.
std::uint32_t bit_by_bit(std::uint32_t polynomial, const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = ~0u;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? polynomial ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

TEST(BackupCrc, GivesTheStandardCheckValues) {
  EXPECT_EQ(backup_crc32(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(backup_crc32c(0, "123456789", 9), 0xE3069283u);
  EXPECT_EQ(backup_crc32c(0, "", 0), 0u);
}

TEST(BackupCrc, AnyLengthAndAnySplitGiveTheSameSum) {
  std::mt19937 random(20);
  // 73828 bytes: three rounds of three 8192-byte stripes, then 100 bytes for the code that
  // finishes the tail.
  std::vector<std::uint8_t> bytes(3 * 3 * 8192 + 100);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  // 24576 is exactly one round of three stripes, so its neighbours fall one byte short of a round
  // and one byte past it; 49153 is two rounds and a byte.
  for (std::size_t n : {1ul, 7ul, 8ul, 9ul, 24575ul, 24576ul, 24577ul, 49153ul, bytes.size()}) {
    const std::uint32_t c = bit_by_bit(0x82F63B78u, bytes.data(), n);
    const std::uint32_t z = bit_by_bit(0xEDB88320u, bytes.data(), n);
    EXPECT_EQ(backup_crc32c(0, bytes.data(), n), c) << n;
    EXPECT_EQ(backup_crc32(0, bytes.data(), n), z) << n;
    for (std::size_t split : {std::size_t{1}, n / 3, n - 1}) {
      // For n = 1 the three splits are 1, 0 and 0, so all are skipped.
      if (split == 0 || split >= n) continue;
      EXPECT_EQ(
          backup_crc32c(backup_crc32c(0, bytes.data(), split), bytes.data() + split, n - split), c)
          << n << " split at " << split;
      EXPECT_EQ(backup_crc32(backup_crc32(0, bytes.data(), split), bytes.data() + split, n - split),
                z)
          << n << " split at " << split;
    }
  }
}

}  // namespace
