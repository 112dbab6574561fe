#include "Kivmaker/HeapSettings.h"

// The program's heap is Debian's jemalloc, which reads its settings from this symbol when the
// process starts. Opening a large model makes millions of small blocks at once, and on this
// kind of machine a page fault costs more than the block: on transparent huge pages one fault
// brings 2 MiB instead of 4 KiB. One arena keeps the peak near the system allocator's; every
// thread still allocates from a cache of its own in front of it, without a lock.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = kHeapSettings;
}
