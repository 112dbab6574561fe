#include "Storage/IsPathInsideDirectory.h"

#include "Storage/Directory.h"
#include "Storage/MacOSXDirectory.h"
#include "Storage/MacOSXNativePath.h"
#include "Storage/Path.h"

#include <cstdlib>
#include <string>

namespace VARO {

namespace {

bool IsBelowInTree(const Directory* directory, const Directory* folder)
{
    // Each element keeps its parent alive, so plain pointers up the chain stay valid.
    for (const Directory* current = directory; current != nullptr; current = current->GetParent().Get())
    {
        if (current == folder)
            return true;
    }
    return false;
}

// The location with every symbolic link followed; empty when it does not exist.
std::string ResolveLinks(const std::string& nativePath)
{
    char* resolved = realpath(nativePath.c_str(), nullptr);
    if (resolved == nullptr)
        return std::string();
    std::string result(resolved);
    std::free(resolved);
    return result;
}

bool IsBelowOnDisk(const std::string& location, const std::string& folderLocation)
{
    if (folderLocation == "/")
        return location.size() > 1 && location[0] == '/';
    return location.size() > folderLocation.size() &&
           location.compare(0, folderLocation.size(), folderLocation) == 0 &&
           location[folderLocation.size()] == '/';
}

// Links on the native volume can lead anywhere, whatever the tree of
// directory objects says.
bool IsBelowOnNativeVolume(const MacOSXDirectory& directory, const String& name,
                           const MacOSXDirectory& folder)
{
    const std::string folderLocation = ResolveLinks(folder.GetNativePath());
    if (folderLocation.empty())
        return false;
    std::string location = ResolveLinks(MacOSXNativePath::ResolveChild(directory.GetNativePath(), name));
    if (location.empty())
    {
        // Not there yet: only its directory can be judged.
        location = ResolveLinks(directory.GetNativePath());
        if (location == folderLocation)
            return true;
    }
    return IsBelowOnDisk(location, folderLocation);
}

} // namespace

bool IsPathInsideDirectory(const Path& path, const Directory* folder)
{
    const Directory* directory = path.GetDirectory().Get();
    if (folder == nullptr || directory == nullptr || path.GetName().IsEmpty() ||
        !IsBelowInTree(directory, folder))
        return false;
    const auto* nativeDirectory = dynamic_cast<const MacOSXDirectory*>(directory);
    const auto* nativeFolder = dynamic_cast<const MacOSXDirectory*>(folder);
    if (nativeDirectory == nullptr || nativeFolder == nullptr)
        return true;
    return IsBelowOnNativeVolume(*nativeDirectory, path.GetName(), *nativeFolder);
}

} // namespace VARO
