/*
 * Gives access to the top directory, which the object registry holds and the instantiator makes,
 * and resolves paths whose first component is a volume. Lookup of the volume goes through the
 * cache of open children; the rest of the path is left to the volume itself.
 */
#include "Storage/RootDirectory.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Storage/FileSystemLock.h"

namespace VARO {

RefPointer<Directory> RootDirectory::Get()
{
    FileSystemLock lock;
    RootDirectoryInstantiator instantiator;
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(FourCharCode("STOR"), instantiator);
    return RefPointer<Directory>(dynamic_cast<Directory*>(object.Get()));
}

RootDirectory::RootDirectory() : Directory(String(), nullptr) {}

bool RootDirectory::RenameElement(const String&, const String&)
{
    return false;
}

RefPointer<Directory> RootDirectory::OpenVolumePath(const String& path, bool create)
{
    FileSystemLock lock;
    // For "memory/a/b" the volume is "memory" and "a/b" is opened inside it; without a slash the
    // volume itself is the result.
    const u32 slash = path.Find(UniChar(u'/'));
    const String volumeName = slash == String::npos ? path : path.SubString(0, slash);
    BasicArray<String> components{volumeName};
    RefPointer<Directory> volume = FindCachedChild(components);
    // A component left over, or the root itself as the result, means that no such volume is
    // mounted.
    if (!volume || !components.IsEmpty() || volume.Get() == this)
        return nullptr;
    if (slash == String::npos)
        return volume;
    return volume->OpenDirectory(path.SubString(slash + 1), create);
}

RefPointer<Object> RootDirectoryInstantiator::Create()
{
    return Make<RootDirectory>();
}

} // namespace VARO
