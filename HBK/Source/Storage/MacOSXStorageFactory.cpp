/*
 * Mounts a directory object for the native path "/" under the root directory and holds a reference
 * to it until Shutdown.
 */
#include "Storage/MacOSXStorageFactory.h"

#include "Storage/FileSystemLock.h"
#include "Storage/MacOSXDirectory.h"
#include "Storage/RootDirectory.h"

namespace VARO {

MacOSXStorageFactory::MacOSXStorageFactory() = default;

MacOSXStorageFactory::~MacOSXStorageFactory() = default;

RefPointer<Object> MacOSXStorageFactory::MakeObject(ObjectFactoryArgs*)
{
    return nullptr;
}

bool MacOSXStorageFactory::Initialize()
{
    FileSystemLock lock;
    RefPointer<Directory> root = RootDirectory::Get();
    // Fails without a root, or when the root already opens a directory of this name.
    if (!root || root->OpenDirectory(String(GetVolumeName()), false))
        return false;
    volume = Make<MacOSXDirectory>(String(GetVolumeName()), root.Get(), "/");
    return true;
}

void MacOSXStorageFactory::Shutdown()
{
    volume = nullptr;
}

} // namespace VARO
