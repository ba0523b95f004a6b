// How the process's heap gives memory back to the system.
#pragma once

/// Keeps freed memory (up to a few MiB) for the next allocation instead of
/// giving it back at once. A door frees and allocates the same large blocks
/// for every screen (a whole booth file's records, a screen's output); given
/// back each time, every reuse faults its pages in again.
void heap_keep_freed_memory();
