/*
 * Mounts a memory directory under the root and turns wrap arguments into files over the caller's
 * block. Initialize must have succeeded first, since MakeObject yields null while volume is unset,
 * as it is again after Shutdown.
 */
#include "Storage/MemoryStorageFactory.h"

#include "Storage/File.h"
#include "Storage/FileSystemLock.h"
#include "Storage/MemoryFile.h"
#include "Storage/MemoryProtocolDirectory.h"
#include "Storage/RootDirectory.h"

namespace VARO {

MemoryStorageFactory::MemoryStorageFactory() = default;

MemoryStorageFactory::~MemoryStorageFactory() = default;

RefPointer<Object> MemoryStorageFactory::MakeObject(ObjectFactoryArgs* args)
{
    auto* wrap = dynamic_cast<File::WrapArgs*>(args);
    if (wrap == nullptr || !volume)
        return nullptr;
    FileSystemLock lock;
    return volume->WrapFile(wrap->data, wrap->size);
}

bool MemoryStorageFactory::Initialize()
{
    FileSystemLock lock;
    RefPointer<Directory> root = RootDirectory::Get();
    // A directory that already opens under this name refuses the mount and leaves volume unset.
    if (!root || root->OpenDirectory(String(GetVolumeName()), false))
        return false;
    volume = Make<MemoryProtocolDirectory>(String(GetVolumeName()), root.Get());
    return true;
}

void MemoryStorageFactory::Shutdown()
{
    volume = nullptr;
}

} // namespace VARO
