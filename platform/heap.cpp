#include "platform/heap.h"

#include <malloc.h>

void heap_keep_freed_memory() {
  // Fixed thresholds also end glibc's adjustment of them: blocks below 1 MiB
  // come from the heap, and up to 2 MiB free at its top stays there.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 2 << 20);
}
