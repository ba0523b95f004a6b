// CRC-32 (the polynomial of zip and PNG), the exchange and side files'
// check against damage on the way. Authenticity is the signatures' business.
#pragma once

#include <cstddef>
#include <cstdint>

std::uint32_t crc32(const std::uint8_t* data, std::size_t size);
