#pragma once

#include <mutex>

namespace VARO {

// Holds the one recursive mutex of the virtual file system for its scope.
class FileSystemLock
{
public:
    FileSystemLock() { Lock(); }
    ~FileSystemLock() { Unlock(); }
    FileSystemLock(const FileSystemLock&) = delete;
    FileSystemLock& operator=(const FileSystemLock&) = delete;

    // Whether the calling thread holds the mutex, for checks of code that
    // expects its caller to hold it.
    static bool IsHeldByThisThread();

private:
    static void Lock();
    static void Unlock();
    static std::recursive_mutex& GetMutex();
};

} // namespace VARO
