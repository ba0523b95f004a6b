// Reading a file a sysop writes by hand or a BBS leaves for the door
// (configuration files, drop files): whole, without waiting. A FIFO or a
// device put at such a name would otherwise hold the program at its open or
// its first read for as long as nobody writes to it.
#pragma once

#include <cstddef>
#include <string>

enum class OrdinaryRead {
  read,          // `bytes` holds the file (up to the limit)
  missing,       // nothing at the name
  not_ordinary,  // a directory, FIFO, device or socket: not read
  failed,        // the open or a read failed; `error` says why
};

/// Reads at most `max_size` bytes of the file `dos_name` (resolved by
/// dos_resolve_path). `error` receives errno when the result is missing or
/// failed, else 0.
OrdinaryRead read_ordinary_file(const std::string& dos_name, std::size_t max_size,
                                std::string& bytes, int& error);

/// The reason for a result other than read, for a sysop's note:
/// "is not an ordinary file (a FIFO)", "Permission denied".
std::string ordinary_read_reason(const std::string& dos_name, OrdinaryRead result, int error);
