#include "Storage/Zip/ZipStorageFactory.h"

#include "Base/ObjectFactory.h"
#include "Base/RefPointer.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/FileSystemLock.h"
#include "Storage/Path.h"
#include "Storage/Zip/ZipStorageDirectory.h"
#include "Storage/Zip/ZipStorageVolume.h"

#include <typeinfo>

namespace VARO {

namespace {

// The file named by `components` from `parent`, or with ".zip" appended to
// the last component when only that one exists.
bool FindArchiveFile(Directory* parent, const BasicArray<String>& components, bool create, Path& path)
{
    path.SetFromElement(parent);
    if (!path.Append(components))
        return false;
    if (create || path.FileExists())
        return true;
    BasicArray<String> withExtension(components);
    withExtension.GetLast().Append(".zip");
    Path other;
    other.SetFromElement(parent);
    if (!other.Append(withExtension) || !other.FileExists())
        return false;
    path = other;
    return true;
}

} // namespace

Object* ZipStorageFactory::Create(ObjectFactoryArgs* args)
{
    auto* openArgs = dynamic_cast<Directory::OpenArgs*>(args);
    if (openArgs == nullptr || openArgs->parent == nullptr || openArgs->components.IsEmpty())
        return nullptr;
    FileSystemLock lock;
    Path path;
    if (!FindArchiveFile(openArgs->parent, openArgs->components, openArgs->create, path))
        return nullptr;
    // Only an explicit request to create opens for writing at once; probing
    // reads, so that a file that is no archive is never touched.
    RefPointer<File> archive = openArgs->create ? path.OpenFile(ModeRead | ModeWrite, true)
                                                : path.OpenFile(ModeRead | ModeShareRead, false);
    if (!archive)
        return nullptr;
    RefPointer<ZipStorageVolume> volume(new ZipStorageVolume(archive.Get(), path));
    archive = nullptr;
    return volume->Load(openArgs->components.GetLast(), path.GetDirectory().Get(), openArgs->create);
}

bool RegisterZipStorageFactory()
{
    RefPointer<SpecificObjectFactory> factory(new ZipStorageFactory());
    RefPointer<ObjectFactory> objectFactory = ObjectFactory::Get();
    return objectFactory &&
           objectFactory->Register(typeid(ZipStorageDirectory), factory.Get(), typeid(Directory));
}

} // namespace VARO
