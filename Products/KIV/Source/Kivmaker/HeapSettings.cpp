// The program's heap is Debian's jemalloc, which reads its settings from this symbol when the
// process starts. One arena keeps the peak near the system allocator's; every thread still
// allocates from a cache of its own in front of it, without a lock. The heap stays on the
// system's small pages: a 2 MiB page is zeroed whole at its first touch, which the window
// system's, the toolkit's and the OpenGL driver's scattered blocks pay for without gain.
#include "Base/SceneHeapScope.h"

#include <jemalloc/jemalloc.h>
#include <sys/mman.h>

extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "narenas:1";
}

namespace {

// Opening a large model makes millions of small blocks at once, and on this kind of machine a
// page fault costs more than the block: the model's own arena asks for transparent huge pages,
// where one fault brings 2 MiB instead of 4 KiB.
extent_hooks_t* systemExtentHooks = nullptr;
extent_hooks_t hugePageExtentHooks;
unsigned modelArena = 0;

void* AllocateOnHugePages(extent_hooks_t*, void* address, size_t size, size_t alignment, bool* zero, bool* commit,
                          unsigned arena)
{
    void* extent = systemExtentHooks->alloc(systemExtentHooks, address, size, alignment, zero, commit, arena);
    if (extent != nullptr)
        madvise(extent, size, MADV_HUGEPAGE);
    return extent;
}

unsigned EnterModelArena()
{
    unsigned previous = 0;
    size_t size = sizeof(previous);
    unsigned wanted = modelArena;
    if (mallctl("thread.arena", &previous, &size, &wanted, sizeof(wanted)) != 0)
        return wanted;
    return previous;
}

void LeaveModelArena(unsigned previous)
{
    mallctl("thread.arena", nullptr, nullptr, &previous, sizeof(previous));
}

bool CreateModelArena()
{
    size_t size = sizeof(systemExtentHooks);
    if (mallctl("arena.0.extent_hooks", &systemExtentHooks, &size, nullptr, 0) != 0 || systemExtentHooks == nullptr)
        return false;
    hugePageExtentHooks = *systemExtentHooks;
    hugePageExtentHooks.alloc = AllocateOnHugePages;
    extent_hooks_t* hooks = &hugePageExtentHooks;
    size = sizeof(modelArena);
    if (mallctl("arenas.create", &modelArena, &size, &hooks, sizeof(hooks)) != 0)
        return false;
    VARO::SceneHeapScope::Install({&EnterModelArena, &LeaveModelArena});
    return true;
}

const bool modelArenaCreated = CreateModelArena();

} // namespace
