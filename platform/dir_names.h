// Every name in one directory, as the disk spells it, from one listing.
#pragma once

#include <string>
#include <vector>

/// Fills `names` with every entry of the POSIX directory `dir` but "." and
/// "..", of any type, in no set order, without a look at any of them.
/// Returns false (and `names` empty) when the directory cannot be listed.
bool dir_names(const std::string& dir, std::vector<std::string>& names);
