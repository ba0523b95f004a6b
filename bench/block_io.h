// The machine's own limits, as baselines: a file read or copied in large
// blocks with plain system calls, nothing decoded.
#pragma once

#include <cstdint>
#include <string>

/// Reads the whole file sequentially in 1 MiB blocks. Returns the number of
/// bytes read, or -1 when it cannot be opened or read.
std::int64_t read_in_blocks(const std::string& path);

/// Copies `from` to `to` (created or truncated) in 1 MiB blocks. With
/// `flush`, the copy is made durable (fsync) before it returns, as a tool
/// that replaces a data file must. Returns false on any failure.
bool copy_in_blocks(const std::string& from, const std::string& to, bool flush);
