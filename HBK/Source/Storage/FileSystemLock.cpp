#include "Storage/FileSystemLock.h"

namespace VARO {

std::recursive_mutex& FileSystemLock::GetMutex()
{
    // Never destroyed: directories released during process exit still lock it.
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

} // namespace VARO
