#pragma once

#include "Base/AString.h"
#include "Base/Platform.h"
#include "Base/String.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"
#include "Support/StringPrinter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace VARO {

namespace StorageTest {

// The storage factories are process-wide: registered once for all tests.
inline void EnsureStorageFactoriesRegistered()
{
    static const bool registered = RegisterStorageFactories();
    ASSERT_TRUE(registered);
}

inline RefPointer<Directory> Root()
{
    EnsureStorageFactoriesRegistered();
    return RootDirectory::Get();
}

inline std::string ReadNative(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteNative(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool WriteAll(File* file, const std::string& bytes)
{
    return file->WriteAt(0, bytes.size(), bytes.data(), nullptr);
}

inline std::string ReadAll(File* file)
{
    std::string bytes(file->GetSize(), '\0');
    if (!file->ReadAt(0, bytes.size(), bytes.data(), nullptr))
        return "<read failed>";
    return bytes;
}

// Whether `parent` keeps an open child directory under `name` (any case).
inline bool IsCachedChild(Directory* parent, const char* name)
{
    BasicArray<String> components{String(name)};
    return parent->FindCachedChild(components) && components.IsEmpty();
}

// A fresh native folder under the system's temporary folder, removed with
// everything in it at the end of the test.
class TemporaryFolder : public Testing::TemporaryFolder
{
public:
    TemporaryFolder() : Testing::TemporaryFolder("storage") {}

    using Testing::TemporaryFolder::Native;
    std::string Native(const std::string& relative) const { return Child(relative); }
    // The folder's program path ("file/tmp/...").
    String ProgramPath() const { return Platform::NativePathToPath(String(Native().c_str())); }
    String ProgramPath(const char* relative) const
    {
        String path = ProgramPath();
        path += "/";
        path += relative;
        return path;
    }
    RefPointer<Directory> Open() const { return Root()->OpenDirectory(ProgramPath(), false); }
};

// A folder of its own inside the memory volume, removed at the end of the test.
class MemoryFolder
{
public:
    MemoryFolder()
    {
        static int serial = 0;
        name = "test";
        name.Append(static_cast<u32>(++serial));
        RefPointer<Directory> volume = Root()->OpenDirectory(String("memory"), false);
        folder = volume ? volume->OpenDirectory(name, true) : nullptr;
    }
    ~MemoryFolder()
    {
        folder = nullptr;
        if (RefPointer<Directory> volume = Root()->OpenDirectory(String("memory"), false))
            volume->Remove(name, true);
    }
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;

    Directory* operator->() const { return folder.Get(); }
    Directory* Get() const { return folder.Get(); }
    String ProgramPath() const
    {
        String path("memory/");
        path += name;
        return path;
    }

private:
    String name;
    RefPointer<Directory> folder;
};

} // namespace StorageTest
} // namespace VARO
