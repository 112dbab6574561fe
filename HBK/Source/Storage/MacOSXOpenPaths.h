#pragma once

#include <string>

namespace VARO {

// The native paths of every live native directory and file object, so that
// an element in use is never removed. Objects may come and go on any thread.
class MacOSXOpenPaths
{
public:
    static void Add(const std::string& path);
    // Removes one entry: another object on the same path keeps it registered.
    static void Remove(const std::string& path);
    static bool Contains(const std::string& path);
    static void Clear();
};

} // namespace VARO
