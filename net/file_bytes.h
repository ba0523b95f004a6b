// Whole small files in and out: the side file and the exchange files. A file
// that other programs read whole is written under a dot-name beside its
// place, flushed and renamed into place, so a reader sees the old file or the
// new one, never a piece; binkd does not send dot-files, so a file box never
// offers one half written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FileBytesStatus { ok, not_found, too_large, io_error };

/// Reads the whole file at `path` when it is at most `max_size` bytes.
FileBytesStatus read_file_bytes(const std::string& path, std::size_t max_size,
                                std::vector<std::uint8_t>& bytes);

/// Writes `bytes` to `path` through ".<name>.tmp" in the same directory:
/// write, fsync, rename, fsync of the directory. `error` names what failed.
bool write_file_atomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                           std::string& error, unsigned mode = 0644);

/// The directory part of `path` ("." when there is none) and the last part.
std::string directory_of(const std::string& path);
std::string file_name_of(const std::string& path);
