/*
 * Checks that replacing a file's contents is all or nothing, on the native volume and on a memory
 * volume. Each test saves through one fixture helper and then inspects the bytes, the permissions
 * or attributes, and the folder listing. The listing matters as much as the bytes, because a save
 * may work through a temporary file that must be gone at the end, whether the save succeeded or
 * failed.
 */
#include "Storage/Directory.h"

#include "StorageTestSupport.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace VARO {
namespace {

using namespace StorageTest;

// A file size limit stands in for a disk that fills up part-way through a write.
class FileSizeLimit
{
public:
    // Exceeding the limit raises SIGXFSZ, which ends the process by default; with the signal
    // ignored, the write fails with an error instead. Only the soft limit is lowered, so the
    // destructor can raise it again without privileges. Both settings apply to the whole process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
    }

private:
    struct rlimit saved;
    void (*previous)(int);
};

// Returns 0 when the path cannot be examined. The mask drops the file type bits, so the result
// compares directly with a chmod value.
mode_t PermissionsOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to make comparisons
    // stable.
    std::sort(names.begin(), names.end());
    return names;
}

class DirectorySaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = temporary.Open();
        ASSERT_TRUE(folder);
    }

    bool Save(Directory* directory, const char* name, const std::string& bytes)
    {
        return directory->ReplaceElementFile(String(name), bytes.data(), bytes.size());
    }

    TemporaryFolder temporary;
    RefPointer<Directory> folder;
};

TEST_F(DirectorySaveTest, ANativeSaveKeepsTheOldPermissions)
{
    for (mode_t permissions : {mode_t(0600), mode_t(0640), mode_t(0755)})
    {
        const std::string path = temporary.Native("preferences.ini");
        WriteNative(path, "old");
        ASSERT_EQ(chmod(path.c_str(), permissions), 0);
        ASSERT_TRUE(Save(folder.Get(), "preferences.ini", "new contents"));
        EXPECT_EQ(ReadNative(path), "new contents");
        EXPECT_EQ(PermissionsOf(path), permissions) << std::oct << permissions;
    }
    // The three saves went to one file, so any second name here would be a leftover of the saving.
    EXPECT_EQ(NamesIn(temporary.Native()), std::vector<std::string>{"preferences.ini"});
}

TEST_F(DirectorySaveTest, ANativeSaveMakesAMissingFileAndReplacesThroughOtherCase)
{
    ASSERT_TRUE(Save(folder.Get(), "Model.xml", "<a/>"));
    EXPECT_EQ(ReadNative(temporary.Native("Model.xml")), "<a/>");
    // The other spelling must find the existing entry, replace its contents and leave the name as
    // it was first written.
    ASSERT_TRUE(Save(folder.Get(), "model.XML", "<b/>"));
    EXPECT_EQ(NamesIn(temporary.Native()), std::vector<std::string>{"Model.xml"});
    EXPECT_EQ(ReadNative(temporary.Native("Model.xml")), "<b/>");
}

TEST_F(DirectorySaveTest, ANativeWriteThatFailsPartWayLeavesTheOldFileWhole)
{
    const std::string old(1000, 'o');
    WriteNative(temporary.Native("model.xml"), old);
    ASSERT_EQ(chmod(temporary.Native("model.xml").c_str(), 0600), 0);
    bool saved = true;
    {
        // The old 1000 bytes fit under the limit and the new 10000 do not, so the write breaks off
        // in the middle. The block restores the limit before the checks run, and the result is
        // carried out in a variable.
        FileSizeLimit limit(4096);
        saved = Save(folder.Get(), "model.xml", std::string(10000, 'n'));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadNative(temporary.Native("model.xml")), old);
    EXPECT_EQ(PermissionsOf(temporary.Native("model.xml")), 0600u);
    EXPECT_EQ(NamesIn(temporary.Native()), std::vector<std::string>{"model.xml"});
}

TEST_F(DirectorySaveTest, ANativeSaveReplacesAFileLeftOverFromACrashedSave)
{
    WriteNative(temporary.Native("a.ini"), "old");
    // A stale temporary file must neither block the next save nor survive it.
    WriteNative(temporary.Native("a.ini.saving~"), "half");
    ASSERT_TRUE(Save(folder.Get(), "a.ini", "new"));
    EXPECT_EQ(NamesIn(temporary.Native()), std::vector<std::string>{"a.ini"});
    EXPECT_EQ(ReadNative(temporary.Native("a.ini")), "new");
}

TEST_F(DirectorySaveTest, OtherVolumesReplaceWholeAndKeepAttributes)
{
    MemoryFolder memory;
    ASSERT_TRUE(Save(memory.Get(), "notes.txt", "first"));
    // Removes the removable bit, so a replacement that started with fresh attributes would show up
    // in the check below.
    ASSERT_TRUE(memory->SetAttributes(String("notes.txt"), AttributeReadable | AttributeWritable));
    ASSERT_TRUE(Save(memory.Get(), "notes.txt", "second, longer"));

    RefPointer<File> file = memory->OpenFile(String("notes.txt"), ModeRead, false, nullptr);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAll(file.Get()), "second, longer");
    Attributes attributes = 0;
    ASSERT_TRUE(memory->GetAttributes(String("notes.txt"), attributes));
    EXPECT_EQ(attributes & AttributeRemovable, 0) << "attributes of the old file carry over";
    BasicSet<Descriptor> entries;
    memory->List(String("*"), entries);
    EXPECT_EQ(entries.GetSize(), 1u) << "no temporary or backup file is left";
}

} // namespace
} // namespace VARO
