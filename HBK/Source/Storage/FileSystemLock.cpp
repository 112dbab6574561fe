#include "Storage/FileSystemLock.h"

namespace VARO {

namespace {

// How deeply the calling thread holds the mutex.
thread_local unsigned heldDepth = 0;

} // namespace

bool FileSystemLock::IsHeldByThisThread()
{
    return heldDepth > 0;
}

void FileSystemLock::Lock()
{
    GetMutex().lock();
    ++heldDepth;
}

void FileSystemLock::Unlock()
{
    --heldDepth;
    GetMutex().unlock();
}

std::recursive_mutex& FileSystemLock::GetMutex()
{
    // Never destroyed: directories released during process exit still lock it.
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

} // namespace VARO
