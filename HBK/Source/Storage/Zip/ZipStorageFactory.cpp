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

bool EndsWithNoCase(const String& name, const char* extension)
{
    const String suffix(extension);
    const u32 length = suffix.GetLength();
    return name.GetLength() > length && name.EqualsNoCase(name.GetLength() - length, length, suffix);
}

// Only a name whose extension names a zip archive is one: anything else,
// even an empty file, stays a plain file that a write never turns into an archive.
bool NamesZipArchive(const String& name)
{
    return EndsWithNoCase(name, ".zip") || EndsWithNoCase(name, ".qbz");
}

// The file named by `components` from `parent`, or with ".zip" appended to
// the last component when that names an existing archive.
bool FindArchiveFile(Directory* parent, const BasicArray<String>& components, bool create, Path& path)
{
    if (NamesZipArchive(components.GetLast()))
    {
        path.SetFromElement(parent);
        return path.Append(components) && (create || path.FileExists());
    }
    if (create)
        return false;
    BasicArray<String> withExtension(components);
    withExtension.GetLast().Append(".zip");
    path.SetFromElement(parent);
    return path.Append(withExtension) && path.FileExists();
}

} // namespace

RefPointer<Object> ZipStorageFactory::MakeObject(ObjectFactoryArgs* args)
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
    RefPointer<ZipStorageVolume> volume = Make<ZipStorageVolume>(archive.Get(), path);
    archive = nullptr;
    return volume->Load(openArgs->components.GetLast(), path.GetDirectory().Get(), openArgs->create);
}

bool RegisterZipStorageFactory()
{
    RefPointer<ObjectFactory> objectFactory = ObjectFactory::Get();
    return objectFactory &&
           objectFactory->Register(typeid(ZipStorageDirectory), Make<ZipStorageFactory>(), typeid(Directory));
}

} // namespace VARO
