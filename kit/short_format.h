// printf for the few conversions the door's texts use, without the C
// library's stream machinery: %d, %i, %u and %c with an optional '-' or '0'
// and a width, %s with '-' and a width, and %%.
#pragma once

#include <cstdarg>
#include <cstddef>

/// Writes what vsnprintf(out, size, format, args) writes and returns true,
/// or returns false, having written nothing, when `format` asks for
/// anything else (the caller then asks vsnprintf itself). `size` > 0.
bool short_format(char* out, std::size_t size, const char* format, va_list args);
