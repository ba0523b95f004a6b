// Putting a finished file in the place of another in one step.
#pragma once

#include <string>

/// Renames `from_dos_name` to `to_dos_name`, replacing a file of that name.
/// The system's rename does this atomically: the name stands for the old file
/// or the new one at every moment, never for neither. Returns false when the
/// rename failed (both files are then as they were).
bool replace_file(const std::string& from_dos_name, const std::string& to_dos_name);
