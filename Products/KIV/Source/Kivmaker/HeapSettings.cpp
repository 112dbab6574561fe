#include "Kivmaker/HeapSettings.h"

// The program's heap is Debian's jemalloc, which reads its settings from this symbol when the
// process starts. One arena keeps the peak near the system allocator's; every thread still
// allocates from a cache of its own in front of it, without a lock. The heap stays on the
// system's small pages: a 2 MiB page is zeroed whole at its first touch, which the window
// system's, the toolkit's and the OpenGL driver's scattered blocks pay for without gain.
#include "Base/SceneHeapScope.h"

#include <jemalloc/jemalloc.h>
#include <sys/mman.h>

#include <string>

extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = kHeapSettings;
}

namespace {

// Opening a large model makes millions of small blocks at once, and on this kind of machine a
// page fault costs more than the block: the model's own arena asks for transparent huge pages,
// where one fault brings 2 MiB instead of 4 KiB.
extent_hooks_t* systemExtentHooks = nullptr;
extent_hooks_t hugePageExtentHooks;
unsigned modelArena = 0;

// The allocator's own hooks, but not at their own address: the allocator then zeroes a reused
// block for calloc with memset rather than by handing its pages back to the system and faulting
// them in anew, which costs every processor of the process a TLB flush (an OpenGL driver callocs
// and frees the same blocks frame after frame).
extent_hooks_t memsetZeroingExtentHooks;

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

// Every arena there is so far: the one of "narenas" and the one the allocator keeps for very large
// blocks.
void ZeroReusedBlocksWithMemset()
{
    memsetZeroingExtentHooks = *systemExtentHooks;
    unsigned arenas = 0;
    size_t size = sizeof(arenas);
    if (mallctl("arenas.narenas", &arenas, &size, nullptr, 0) != 0)
        return;
    extent_hooks_t* hooks = &memsetZeroingExtentHooks;
    for (unsigned arena = 0; arena < arenas; ++arena)
    {
        const std::string name = "arena." + std::to_string(arena) + ".extent_hooks";
        mallctl(name.c_str(), nullptr, nullptr, &hooks, sizeof(hooks));
    }
}

bool CreateModelArena()
{
    size_t size = sizeof(systemExtentHooks);
    if (mallctl("arena.0.extent_hooks", &systemExtentHooks, &size, nullptr, 0) != 0 || systemExtentHooks == nullptr)
        return false;
    ZeroReusedBlocksWithMemset();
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
