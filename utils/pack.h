// PACK: drops the deleted booths from the booth file and moves every
// caller's voted marks so that they stay with the booths that remain.
//
// The booth file and the voter file must change together: packed booths with
// marks at the old positions put every caller's marks on the wrong questions.
// So the new files are written beside the old ones, and one step, the
// deletion of the booth file's copy, decides which pair counts:
//   1. The booth file is opened with its share lock and read once to find
//      the deleted booths. When there are any, the voter file is opened and
//      locked too (held by another program: the run stops before anything is
//      changed; missing: there are no marks to move).
//   2. The booth file is renamed to the temporary name (.TMP); its records
//      stay in the copy, and the lock stays on them.
//   3. A new booth file is created and the kept records are written to it.
//   4. The renumbered voter file is written under its own name (.UTM), every
//      record with its marks moved.
//   5. Both new files are flushed to the disk, with their names.
//   6. The copy is deleted, and the deletion made durable. This commits the
//      run: before it the copy and the voter file are the pair, after it the
//      packed booth file and the renumbered voter file.
//   7. The renumbered voter file is renamed over the voter file (a rename
//      replaces a name in one step).
// The locks of the old and the new files are held until the end, so that a
// door node never sees the packed booths with the old marks.
//
// A run that stopped (a kill, a power loss) is finished by the next one:
//   - A copy (.TMP) is there: the run had not committed. Its .UTM, if any, is
//     discarded, the booth file rebuilt from the copy and the marks moved
//     from the voter file, which still holds them at the old positions. The
//     booth file beside the copy must be missing or hold only the start of
//     what the copy packs to; anything else (e.g. a question a door added
//     since) stops the run, changing nothing.
//   - No copy, but a .UTM: the run had committed. The .UTM takes the voter
//     file's place (with the records of callers registered since, which the
//     voter file holds past the .UTM's end), and the run goes on as usual.
#pragma once

#include "utils/console.h"
#include "utils/maint_names.h"

/// Runs PACK on the files named in `names` and returns a MaintExit code.
int pack_database(Console& console, const MaintNames& names);
