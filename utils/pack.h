// PACK: drops the deleted booths from the booth file and moves every
// caller's voted marks so that they stay with the booths that remain.
//
// The order keeps every record safe at every step:
//   1. The booth file is opened with its share lock, and read once to find
//      the deleted booths. When there are any, the voter file is opened too
//      (a voter file held by another program stops the run before anything
//      is changed; a missing one holds no marks to move).
//   2. The booth file is renamed to the temporary name; the rename keeps all
//      its records in the temporary file, and the lock stays on them.
//   3. A new, empty booth file is created and the kept records are written
//      to it, then flushed to the disk.
//   4. Only then is the temporary file deleted, and the deletion made
//      durable, before the first voter record is touched.
// So a temporary file found at the start of a run is a complete copy of the
// booth file taken by a run that stopped between steps 2 and 4, before the
// voter file was changed: PACK rebuilds the booth file from it, provided
// the booth file holds nothing but the start of what that run was writing.
// Any other booth file beside a temporary file stops the run, changing
// nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "utils/console.h"
#include "utils/maint_names.h"

/// Runs PACK on the files named in `names` and returns a MaintExit code.
int pack_database(Console& console, const MaintNames& names);

/// Rebuilds one caller's marks without the entries of the `dropped` booth
/// positions (ascending, positions of the old booth file; those at 200 and
/// beyond have no entry), keeping the others in order and filling the end
/// with 0.
void drop_marks(const std::vector<std::int64_t>& dropped, const std::uint8_t* old_marks,
                std::uint8_t* new_marks);
