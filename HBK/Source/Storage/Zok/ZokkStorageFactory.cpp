#include "Storage/Zok/ZokkStorageFactory.h"

#include "Base/ObjectFactory.h"
#include "Base/RefusalTrace.h"
#include "Storage/Directory.h"
#include "Storage/FileSystemLock.h"
#include "Storage/Path.h"
#include "Storage/Zok/ZokkFile.h"
#include "Storage/Zok/ZokkStorageDirectory.h"
#include "Storage/Zok/ZokkStorageVolume.h"

#include <typeinfo>

namespace VARO {

namespace {

// The directory that `components` lead to from `parent`, found only among
// open directories and plain ones: resolution offers the whole remaining path
// first, and an archive on the way is mounted when it is offered on its own.
RefPointer<Directory> FindPlainDirectory(Directory* parent, const BasicArray<String>& components)
{
    BasicArray<String> rest(components);
    RefPointer<Directory> current = parent->FindCachedChild(rest);
    if (!current || rest.IsEmpty())
        return current;
    if (!current->ElementDirectoryExists(rest))
        return nullptr;
    return current->OpenDirectory(rest, false);
}

bool EndsWithZokExtension(const String& name)
{
    const String extension(".zok");
    const u32 length = extension.GetLength();
    return name.GetLength() > length && name.EqualsNoCase(name.GetLength() - length, length, extension);
}

// Names the archive file: the last component when it ends in ".zok", else
// that name with ".zok" (only to open one: a file of another name is never
// taken or made into an archive).
bool FindArchiveFileZokkStorageFactory(Directory* parent, const BasicArray<String>& components, bool create,
                                       Path& path)
{
    BasicArray<String> folderComponents(components);
    String name = folderComponents.GetLast();
    folderComponents.RemoveLast();
    RefPointer<Directory> folder = FindPlainDirectory(parent, folderComponents);
    if (!folder || !Directory::IsSafeComponentName(name))
        return false;
    if (!EndsWithZokExtension(name))
    {
        if (create)
            return false;
        name.Append(".zok");
    }
    path.SetFromElement(folder.Get());
    return path.Append(name) && path.GetDirectory() == folder;
}

} // namespace

ZokkStorageFactory::ZokkStorageFactory() = default;

ZokkStorageFactory::~ZokkStorageFactory() = default;

RefPointer<Object> ZokkStorageFactory::MakeObject(ObjectFactoryArgs* args)
{
    auto* openArgs = dynamic_cast<Directory::OpenArgs*>(args);
    if (openArgs == nullptr || openArgs->parent == nullptr || openArgs->components.IsEmpty())
        return nullptr;
    FileSystemLock lock;

    Path path;
    if (!FindArchiveFileZokkStorageFactory(openArgs->parent, openArgs->components, openArgs->create, path))
        return nullptr;

    RefPointer<ZokkFile> archive = Make<ZokkFile>();
    // The brick database is read far more often than patched: an existing
    // archive stays read-only until its first change.
    const bool opened = openArgs->create ? archive->Open(path, ModeRead | ModeWrite, true)
                                         : archive->OpenReadOnlyUntilWritten(path);
    if (!opened)
    {
        // A file that is not there is simply no archive; one that is there is refused.
        if (path.FileExists())
            TraceRefusal("ZokkStorageFactory", path.GetString(true),
                         "the file is no ZOK archive (header or size wrong)");
        return nullptr;
    }

    RefPointer<ZokkStorageVolume> volume = Make<ZokkStorageVolume>(archive.Get());
    if (!volume->Initialize(openArgs->create, path.GetName(), path.GetDirectory()))
        return nullptr;
    return volume->GetRootDirectory();
}

RefPointer<Directory> ZokkStorageFactory::Mount(Directory* parent, const String& name, bool create)
{
    FileSystemLock lock;
    // An archive that is open already is shared, never mounted a second time.
    RefPointer<Directory> open = parent->OpenDirectory(name, false);
    if (dynamic_cast<ZokkStorageDirectory*>(open.Get()) != nullptr)
        return open;
    Directory::OpenArgs args;
    args.parent = parent;
    args.components.Append(name);
    args.create = create;
    RefPointer<ZokkStorageFactory> factory = Make<ZokkStorageFactory>();
    return RefPointer<Directory>(dynamic_cast<Directory*>(factory->Create(&args)));
}

bool RegisterZokkStorageFactory()
{
    RefPointer<ObjectFactory> objectFactory = ObjectFactory::Get();
    return objectFactory && objectFactory->Register(typeid(ZokkStorageDirectory), Make<ZokkStorageFactory>(),
                                                    typeid(Directory));
}

} // namespace VARO
