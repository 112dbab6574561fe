/*
 * Covers the parts of directories that concern paths, caching and lifetime, using a memory folder
 * for each test, and then moving data inside an open file. Directories are shared objects: opening
 * one that is already open yields the same object, and it leaves its parent's cache with its last
 * reference. Many tests therefore set a reference to null at a chosen moment and compare the state
 * before and after.
 */
#include "Storage/Directory.h"

#include "StorageTestSupport.h"

namespace VARO {
namespace {

using namespace StorageTest;

TEST(NormalizeComponentsTest, FoldsDotsInOnePass)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    // In "a/./b/../c" the dot is dropped and ".." cancels b, leaving "a/c". In "a/../.." the first
    // ".." cancels a and the second has nothing to cancel, so it stays. Empty components, as in
    // "a//b", are kept.
    const Case cases[] = {
        {"a/./b/../c", "a/c"}, {"a/../..", ".."}, {"../a", "../a"},
        {"a/b/../..", ""},     {".", ""},         {"a//b", "a//b"},
    };
    for (const Case& c : cases)
    {
        BasicArray<String> components;
        String(c.input).Split(UniChar(u'/'), components);
        Directory::NormalizeComponents(components);
        String joined;
        joined.Join(UniChar(u'/'), components);
        EXPECT_EQ(joined, String(c.expected)) << c.input;
    }
}

class DirectoryTest : public ::testing::Test
{
protected:
    MemoryFolder folder;
};

TEST_F(DirectoryTest, OpeningByPathReusesOpenDirectories)
{
    ASSERT_TRUE(folder.Get());
    RefPointer<Directory> b = folder->OpenDirectory(String("a/b"), true);
    ASSERT_TRUE(b);
    // These compare object identity and not equal names: an extra dot or another case must still
    // lead to the directory already open.
    EXPECT_EQ(folder->OpenDirectory(String("a/./b"), false), b);
    EXPECT_EQ(folder->OpenDirectory(String("A/B"), false), b);
    String expected = folder.ProgramPath();
    expected += "/a/b";
    EXPECT_EQ(b->GetName(true), expected);

    // A path that folds away to nothing means the starting directory itself.
    EXPECT_EQ(folder->OpenDirectory(String("x/.."), false).Get(), folder.Get());
    EXPECT_EQ(folder->OpenDirectory(String(""), false).Get(), folder.Get());
    EXPECT_EQ(b->OpenDirectory(String(".."), false), b->GetParent());
    // The root has no parent, so going up from it fails instead of staying at the root.
    EXPECT_FALSE(RootDirectory::Get()->OpenDirectory(String(".."), false));
    EXPECT_EQ(RootDirectory::Get()->GetName(true), String());
}

TEST_F(DirectoryTest, ACachedDirectoryLeavesTheCacheWithItsLastReference)
{
    // The returned reference ends with this statement, so the directory now exists on the volume
    // but nobody holds it open.
    ASSERT_TRUE(folder->OpenDirectory(String("Data"), true));
    RefPointer<Directory> data = folder->OpenDirectory(String("Data"), false);
    EXPECT_TRUE(IsCachedChild(folder.Get(), "data"));
    EXPECT_EQ(data->GetName(), String("Data"));
    // Drops the last reference. The cache does not keep the directory alive, yet the volume still
    // has it, so opening it again works.
    data = nullptr;
    EXPECT_FALSE(IsCachedChild(folder.Get(), "data"));
    EXPECT_TRUE(folder->OpenDirectory(String("data"), false));
}

TEST_F(DirectoryTest, CreatingOpensEveryMissingLevel)
{
    ASSERT_TRUE(folder->OpenDirectory(String("p"), true));
    RefPointer<Directory> r = folder->OpenDirectory(String("p/q/r"), true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetName(), String("r"));
    EXPECT_TRUE(folder->Exists(String("p/q")));
    // Without create, a missing level fails the whole open and must not leave a half-made path
    // behind.
    EXPECT_FALSE(folder->OpenDirectory(String("p/s/t"), false));
    EXPECT_FALSE(folder->Exists(String("p/s")));

    RefPointer<File> file = folder->OpenFile(String("u/v/w.txt"), ModeWrite, true, nullptr);
    ASSERT_TRUE(file);
    EXPECT_TRUE(folder->FileExists(String("u/v/w.txt")));
    EXPECT_FALSE(folder->FileExists(String("u/v")));
    EXPECT_TRUE(folder->DirectoryExists(String("u/v"), nullptr));
}

TEST_F(DirectoryTest, FileOpeningRefusals)
{
    const u64 size = 4;
    // The new file is closed again at the end of this statement, so it is not still open during
    // the refusals below.
    ASSERT_TRUE(folder->OpenFile(String("f"), ModeWrite, true, &size));
    // A size needs write access, even for an existing file.
    EXPECT_FALSE(folder->OpenFile(String("f"), ModeRead | ModeShareRead, false, &size));
    EXPECT_FALSE(folder->OpenFile(String(""), ModeRead, false, nullptr));
    EXPECT_FALSE(folder->OpenFile(String("f/.."), ModeRead, false, nullptr));
    EXPECT_FALSE(folder->OpenFile(String("missing"), ModeRead, false, nullptr));
}

TEST_F(DirectoryTest, AHeldDirectoryIsNotRemoved)
{
    // One reference to the inner directory protects its parent as well, and force does not
    // override that. Once it is released, a plain removal succeeds.
    RefPointer<Directory> held = folder->OpenDirectory(String("held/inner"), true);
    ASSERT_TRUE(held);
    EXPECT_FALSE(folder->Remove(String("held"), false));
    EXPECT_FALSE(folder->Remove(String("held/inner"), true));
    held = nullptr;
    EXPECT_TRUE(folder->Remove(String("held"), false));
    EXPECT_FALSE(folder->Exists(String("held")));
}

TEST_F(DirectoryTest, AnAliasFindsTheDirectoryUntilItGoes)
{
    RefPointer<Directory> archive = folder->OpenDirectory(String("models"), true);
    ASSERT_TRUE(archive->AddAlias(String("models.zip")));
    // The alias is already taken, and aliases compare without case like ordinary names.
    EXPECT_FALSE(archive->AddAlias(String("MODELS.ZIP")));
    EXPECT_EQ(folder->OpenDirectory(String("Models.zip"), false), archive);
    archive = nullptr;
    EXPECT_FALSE(IsCachedChild(folder.Get(), "models.zip"));
}

class MoveDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = folder->OpenFile(String("data"), ModeRead | ModeWrite, true, nullptr);
        ASSERT_TRUE(file);
    }

    // A repeating alphabet makes shifted data visible: an offset of 10 is no multiple of 26, so a
    // block in the wrong place does not match.
    std::string Bytes(u32 count)
    {
        std::string bytes;
        for (u32 i = 0; i < count; ++i)
            bytes.push_back(static_cast<char>('a' + i % 26));
        return bytes;
    }

    MemoryFolder folder;
    RefPointer<File> file;
};

TEST_F(MoveDataTest, MovesOverlappingBlocksIntactInBothDirections)
{
    const std::string original = Bytes(300000);
    ASSERT_TRUE(WriteAll(file.Get(), original));

    // The arguments are source offset, target offset and length. The target starts 10 bytes into
    // the source, so a plain front-to-back copy in pieces would overwrite bytes before reading
    // them.
    ASSERT_TRUE(file->MoveData(0, 10, 200000));
    std::string expected = original;
    expected.replace(10, 200000, original.substr(0, 200000));
    EXPECT_EQ(ReadAll(file.Get()), expected);

    // The opposite direction, where copying from the back would do the damage.
    ASSERT_TRUE(file->MoveData(10, 0, 200000));
    expected.replace(0, 200000, expected.substr(10, 200000));
    EXPECT_EQ(ReadAll(file.Get()), expected);
}

TEST_F(MoveDataTest, GrowsTheFileToTheEndOfTheTarget)
{
    ASSERT_TRUE(WriteAll(file.Get(), Bytes(100)));
    ASSERT_TRUE(file->MoveData(50, 120, 50));
    // The target ends at 120 + 50 = 170, beyond the old size of 100.
    EXPECT_EQ(file->GetSize(), 170u);
    EXPECT_EQ(ReadAll(file.Get()).substr(120), Bytes(100).substr(50));

    // Even with nothing to move, the file grows to the target offset. An offset inside the file,
    // as in the next move, never shrinks it.
    ASSERT_TRUE(file->MoveData(0, 200, 0));
    EXPECT_EQ(file->GetSize(), 200u);
    ASSERT_TRUE(file->MoveData(0, 10, 0));
    EXPECT_EQ(file->GetSize(), 200u);
}

} // namespace
} // namespace VARO
