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

    static void Lock() { GetMutex().lock(); }
    static void Unlock() { GetMutex().unlock(); }
    static std::recursive_mutex& GetMutex();
};

} // namespace VARO
