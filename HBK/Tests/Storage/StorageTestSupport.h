#pragma once

#include "Base/AString.h"
#include "Base/Platform.h"
#include "Base/String.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace VARO {

inline void PrintTo(const String& text, std::ostream* stream)
{
    *stream << '"' << text.GetQString().toStdString() << '"';
}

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

// A fresh native folder under the system's temporary folder, removed with
// everything in it at the end of the test.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        char pattern[] = "/tmp/kivmaker-storage-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made != nullptr)
            native = made;
    }
    ~TemporaryFolder()
    {
        if (native.empty())
            return;
        // Make everything removable again: tests leave read-only entries behind.
        nftw(native.c_str(), MakeWritable, 16, FTW_PHYS);
        nftw(native.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Native() const { return native; }
    std::string Native(const std::string& relative) const { return native + "/" + relative; }
    // The folder's program path ("file/tmp/...").
    String ProgramPath() const { return Platform::NativePathToPath(String(native.c_str())); }
    String ProgramPath(const char* relative) const
    {
        String path = ProgramPath();
        path += "/";
        path += relative;
        return path;
    }
    RefPointer<Directory> Open() const { return Root()->OpenDirectory(ProgramPath(), false); }

private:
    static int MakeWritable(const char* path, const struct stat* info, int type, struct FTW*)
    {
        if (type == FTW_D || type == FTW_F)
            chmod(path, (info->st_mode & 07777) | S_IRWXU);
        return 0;
    }
    static int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*)
    {
        if (type == FTW_DP)
            rmdir(path);
        else
            unlink(path);
        return 0;
    }

    std::string native;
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
