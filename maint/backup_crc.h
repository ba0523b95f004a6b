// The checksums of backups. A one-file backup (release 2.00's) ends
// with the CRC-32 of zlib; a backup that keeps the pair's own files records
// CRC-32C sums of them in its manifest, which the processor computes itself
// where it can: a PACK checks 7 MB of voter file, and its backup may cost
// only a fraction of the PACK.
#pragma once

#include <cstddef>
#include <cstdint>

/// CRC-32 (zlib's) of `size` bytes, continuing from `crc` (0 to start).
std::uint32_t backup_crc32(std::uint32_t crc, const void* bytes, std::size_t size);

/// CRC-32C (Castagnoli) of `size` bytes, continuing from `crc` (0 to start).
std::uint32_t backup_crc32c(std::uint32_t crc, const void* bytes, std::size_t size);
