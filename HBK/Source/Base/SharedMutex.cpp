/*
 * The use count is guarded by the very mutex it keeps alive.
 */
#include "Base/SharedMutex.h"

namespace VARO {

SharedMutex* SharedMutex::Create()
{
    return new SharedMutex();
}

void SharedMutex::AddRef()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    ++useCount;
}

void SharedMutex::Release()
{
    mutex.lock();
    DropUseAndUnlock();
}

s32 SharedMutex::GetUseCount()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return useCount;
}

void SharedMutex::DropUseAndUnlock()
{
    // Decided under the lock but acted on after unlocking, since a locked mutex must not be
    // destroyed. Releasing at a count of 0 also deletes.
    const bool last = useCount-- <= 1;
    mutex.unlock();
    if (last)
        delete this;
}

SharedMutex::Lock::Lock(SharedMutex* shared) : mutex(shared)
{
    shared->mutex.lock();
    ++shared->useCount;
}

SharedMutex::Lock::~Lock()
{
    mutex->DropUseAndUnlock();
}

} // namespace VARO
