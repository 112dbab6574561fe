#pragma once

#include "Base/RefPointer.h"
#include "Base/SpecificObjectFactory.h"
#include "Base/String.h"
#include "Storage/Directory.h"

namespace VARO {

// Presents ZOK archive files as directories while paths are resolved: a
// request for "db" or "db.zok" mounts the archive "db.zok" in place. Mounts
// no volume of its own.
class ZokkStorageFactory : public SpecificObjectFactory
{
public:
    ZokkStorageFactory();
    ~ZokkStorageFactory() override;

    // A Directory::OpenArgs naming an archive file gives the archive's root
    // directory, uncounted; anything else gives null.
    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override;

    // Mounts the archive `name` in `parent`; with `create` an empty or
    // missing file becomes a new archive.
    static RefPointer<Directory> Mount(Directory* parent, const String& name, bool create);
};

// Registers the factory with the process-wide object factory as a creator of
// directories.
bool RegisterZokkStorageFactory();

} // namespace VARO
