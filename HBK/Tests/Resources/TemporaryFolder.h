#pragma once

#include "Base/Platform.h"
#include "Base/RefPointer.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"

#include <string>

namespace VARO {

// A fresh native folder for one test, reached through the "file" volume and
// removed with everything in it at the end.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // Every time: a test that empties the object registry takes the factories with it.
        RegisterStorageFactories();
        if (folder.IsCreated())
            directory = RootDirectory::Get()->OpenDirectory(ProgramPath(""), false);
    }

    // The directory goes before the folder it names.
    ~TemporaryFolder() { directory = nullptr; }

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    Directory* Get() const { return directory.Get(); }
    std::string NativePath(const std::string& name) const { return folder.Child(name); }

    // The program path of a native file or folder inside this folder.
    String ProgramPath(const std::string& name) const
    {
        const std::string native = name.empty() ? folder.Native() : NativePath(name);
        return Platform::NativePathToPath(String(native.c_str()));
    }

    // A Path naming `name` inside this folder (the file need not exist).
    Path PathOf(const char* name) const
    {
        Path path;
        path.SetFromElement(directory.Get());
        path.Append(String(name));
        return path;
    }

private:
    Testing::TemporaryFolder folder{"resources"};
    RefPointer<Directory> directory;
};

} // namespace VARO
