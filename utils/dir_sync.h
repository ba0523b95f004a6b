// Making a directory's entries durable.
#pragma once

#include <string>

/// Flushes the directory that holds `dos_name` (a rename, a create or a
/// delete in it) to the disk. Returns false when the system reports a failure.
bool sync_directory_of(const std::string& dos_name);
