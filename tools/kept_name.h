// Replacing a file under the spelling it already has.
#pragma once

#include <string>

/// The name as it is on disk when `dos_name` stands for an existing file
/// (names are matched without regard to case), else `dos_name` itself. A
/// tool that renames a file away and creates it anew uses this, so that the
/// sysop's "door.sys" does not come back as "DOOR.SYS" beside programs that
/// look for it by its exact name.
std::string kept_name(const std::string& dos_name);
