/*
 * Keeps a process-wide multiset of path strings behind one mutex. Each function locks it for a
 * single operation, so an answer from Contains holds only for that moment. Paths are compared as
 * plain strings, so Add and Remove must be given the same spelling.
 */
#include "Storage/MacOSXOpenPaths.h"

#include <mutex>
#include <set>

namespace VARO {

namespace {

struct Registry
{
    std::mutex mutex;
    std::multiset<std::string> paths;
};

Registry& GetRegistry()
{
    // Never destroyed: objects released during process exit still leave it.
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

void MacOSXOpenPaths::Add(const std::string& path)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.paths.insert(path);
}

void MacOSXOpenPaths::Remove(const std::string& path)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Erasing by iterator drops one entry; erasing by value would drop all equal ones. An
    // unregistered path is ignored.
    auto found = registry.paths.find(path);
    if (found != registry.paths.end())
        registry.paths.erase(found);
}

bool MacOSXOpenPaths::Contains(const std::string& path)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.paths.count(path) != 0;
}

void MacOSXOpenPaths::Clear()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.paths.clear();
}

} // namespace VARO
