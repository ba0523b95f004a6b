// For tests only: a function called by dos_open between the open and the
// lock, the moment where another program's rename or replacement of the file
// would fall. Without it that moment cannot be hit on purpose.
#pragma once

#include <string>

using DosOpenSeam = void (*)(const std::string& path);

/// Sets the function (nullptr for none) and returns the previous one.
DosOpenSeam dos_set_open_seam(DosOpenSeam seam);
