// Reading a data file beside programs that write it: the share lock of a
// reader ("rb"), which any number of readers hold together and which keeps
// writers out while it is held, so what is read is one consistent state.
#pragma once

#include <string>

#include "platform/dos_file.h"
#include "platform/dos_status.h"

/// How long the read-only tools wait for a file that a writer holds: a door
/// node holds its files for moments, tallyedit for its whole run.
constexpr int SharedReadWaitSeconds = 20;

/// Opens `dos_name` in "rb" with the share lock. While another program holds
/// the file for writing (access_denied), tries again, soon at first and then
/// every 100 ms, until `wait_seconds` have passed. Every other failure
/// (not_found, io_error) returns at once. On ok `file` is open.
DosStatus open_shared_read(const std::string& dos_name, DosFile& file, int wait_seconds);

/// Reads the whole open file into `bytes`. Returns false on a read error.
bool read_whole_file(DosFile& file, std::string& bytes);
