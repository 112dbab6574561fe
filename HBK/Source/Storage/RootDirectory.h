#pragma once

#include "Base/ObjectRegistryInstantiator.h"
#include "Storage/Directory.h"

namespace VARO {

// The top of the directory tree. Its cache of open children is the mount
// table: every volume is a directory whose parent is the root.
class RootDirectory : public Directory
{
public:
    // The registry's root (code 'STOR'), made on first use.
    static RefPointer<Directory> Get();

    RootDirectory();

    // Volumes keep their names.
    bool RenameElement(const String& name, const String& newName) override;

    // The volume named by the first component, then the rest of the path in it.
    RefPointer<Directory> OpenVolumePath(const String& path, bool create);
};

class RootDirectoryInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override;
};

} // namespace VARO
