#pragma once

#include "Base/Types.h"

#include <mutex>

namespace VARO {

// A recursive mutex that several holders share; the holder that drops the
// last use destroys it. A scoped Lock counts as a holder while it is held.
class SharedMutex
{
public:
    // Made on the heap with a use count of 0.
    static SharedMutex* Create();

    SharedMutex(const SharedMutex&) = delete;
    SharedMutex& operator=(const SharedMutex&) = delete;

    void AddRef();
    void Release();

    s32 GetUseCount();

    class Lock
    {
    public:
        explicit Lock(SharedMutex* mutex);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        SharedMutex* mutex;
    };

private:
    SharedMutex() = default;
    ~SharedMutex() = default;

    // Called with the mutex held; unlocks it and frees the block on the last use.
    void DropUseAndUnlock();

    std::recursive_mutex mutex;
    s32 useCount = 0;
};

} // namespace VARO
