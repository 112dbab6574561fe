/*
 * Exercises the memory volume through Directory and File calls, and looks at block segments
 * through the node behind a file. Each test has a MemoryFolder of its own, so names such as a or
 * shared do not meet between tests. The tests on mounting, removal and wrapped blocks also reach
 * the volume itself through RootDirectory. Handles decide many outcomes, because sharing, renaming
 * and removal depend on which RefPointers are still held.
 */
#include "Storage/MemoryDirectory.h"

#include "Base/ObjectFactory.h"
#include "Storage/MemoryDirectoryNode.h"
#include "Storage/MemoryFile.h"
#include "Storage/MemoryStorageFactory.h"
#include "StorageTestSupport.h"

namespace VARO {
namespace {

using namespace StorageTest;

class MemoryVolumeTest : public ::testing::Test
{
protected:
    RefPointer<MemoryFile> OpenMemoryFile(const char* name, OpenMode mode, bool create = false)
    {
        // The cast gives access to GetNode, and a refused open stays null through it, so tests can
        // check the result as a bool.
        RefPointer<File> file = folder->OpenFile(String(name), mode, create, nullptr);
        return RefPointer<MemoryFile>(dynamic_cast<MemoryFile*>(file.Get()));
    }

    MemoryFolder folder;
};

TEST_F(MemoryVolumeTest, ASecondMountOfTheVolumeIsRefused)
{
    EnsureStorageFactoriesRegistered();
    RefPointer<Directory> volume = RootDirectory::Get()->OpenDirectory(String("memory"), false);
    RefPointer<MemoryStorageFactory> second = Make<MemoryStorageFactory>();
    // The registration has already mounted the memory volume, so a second factory must fail and
    // leave the first volume, found under either case, in place.
    EXPECT_FALSE(second->Initialize());
    EXPECT_EQ(RootDirectory::Get()->OpenDirectory(String("MEMORY"), false), volume);
}

TEST_F(MemoryVolumeTest, GrowsByWholeBlocksWithoutMovingBytes)
{
    RefPointer<MemoryFile> file = OpenMemoryFile("grow", ModeRead | ModeWrite, true);
    ASSERT_TRUE(file);
    const MemoryDirectoryNode* node = file->GetNode();

    // Three bytes reserve a whole block of 8192, while the file size counts only the bytes
    // written.
    ASSERT_TRUE(file->Write(3, "abc", nullptr));
    EXPECT_EQ(file->GetSize(), 3u);
    ASSERT_EQ(node->GetSegmentCount(), 1u);
    EXPECT_EQ(node->GetSegment(0).length, 8192u);

    // 8189 is 8192 minus the 3 bytes already there, so this fills the block exactly and must not
    // add a second.
    const std::string fill(8189, 'f');
    ASSERT_TRUE(file->Write(fill.size(), fill.data(), nullptr));
    EXPECT_EQ(file->GetSize(), 8192u);
    EXPECT_EQ(node->GetSegmentCount(), 1u);

    ASSERT_TRUE(file->Write(1, "z", nullptr));
    ASSERT_EQ(node->GetSegmentCount(), 2u);
    EXPECT_EQ(node->GetSegment(1).start, 8192u);
    EXPECT_EQ(node->GetSegment(1).length, 8192u);
    EXPECT_EQ(ReadAll(file.Get()), "abc" + fill + "z");

    ASSERT_TRUE(file->SetSize(0));
    EXPECT_EQ(node->GetSegmentCount(), 0u);
    char byte = 0;
    // Starts at 7 so that the final zero shows the calls wrote it; a zero-byte read at the end
    // succeeds, a one-byte read fails.
    u64 done = 7;
    EXPECT_TRUE(file->ReadAt(0, 0, &byte, &done));
    EXPECT_FALSE(file->ReadAt(0, 1, &byte, &done));
    EXPECT_EQ(done, 0u);
}

TEST_F(MemoryVolumeTest, GrowingShowsZerosNeverOldBytes)
{
    RefPointer<MemoryFile> file = OpenMemoryFile("zeros", ModeRead | ModeWrite, true);
    ASSERT_TRUE(WriteAll(file.Get(), "secret"));
    // Cutting to one byte and growing back to six must give s and five zeros, not the old ecret.
    ASSERT_TRUE(file->SetSize(1));
    ASSERT_TRUE(file->SetSize(6));
    EXPECT_EQ(ReadAll(file.Get()), std::string("s\0\0\0\0\0", 6));
    ASSERT_TRUE(file->SetSize(20000));
    EXPECT_EQ(ReadAll(file.Get()).substr(1), std::string(19999, '\0'));
}

TEST_F(MemoryVolumeTest, SeekAndSizeLimits)
{
    RefPointer<MemoryFile> file = OpenMemoryFile("limits", ModeRead | ModeWrite, true);
    ASSERT_TRUE(WriteAll(file.Get(), "12345"));
    EXPECT_TRUE(file->Seek(5));
    EXPECT_FALSE(file->Seek(6));
    EXPECT_FALSE(file->Seek(0x100000000ULL));
    EXPECT_FALSE(file->SetSize(0x100000000ULL));
    // The end would be 5 + 0xFFFFFFFF = 0x100000004, which in 32 bits wraps to 4 and would look
    // like a small write.
    EXPECT_FALSE(file->WriteAt(5, 0xFFFFFFFFULL, "x", nullptr));
    EXPECT_EQ(file->GetSize(), 5u);
}

TEST_F(MemoryVolumeTest, SharingRules)
{
    // The handle is a temporary that closes with this statement, so the first case starts with
    // nothing held.
    ASSERT_TRUE(OpenMemoryFile("shared", ModeWrite, true));
    struct Case
    {
        OpenMode held;
        OpenMode wanted;
        bool opens;
    };
    const Case cases[] = {
        {ModeRead | ModeShareRead, ModeRead | ModeShareRead, true},
        {ModeRead, ModeRead | ModeShareRead, false},
        {ModeRead | ModeShareRead, ModeRead, false},
        {ModeWrite, ModeWrite | ModeShareWrite, false},
        {ModeRead | ModeShareRead | ModeShareWrite, ModeWrite | ModeShareRead | ModeShareWrite, true},
    };
    for (const Case& c : cases)
    {
        // Released at the end of each round, so one case cannot block the next.
        RefPointer<MemoryFile> held = OpenMemoryFile("shared", c.held);
        ASSERT_TRUE(held);
        EXPECT_EQ(static_cast<bool>(OpenMemoryFile("shared", c.wanted)), c.opens)
            << int(c.held) << " then " << int(c.wanted);
    }
    ASSERT_TRUE(folder->SetAttributes(String("shared"), AttributeReadable));
    EXPECT_FALSE(OpenMemoryFile("shared", ModeWrite));
    EXPECT_TRUE(OpenMemoryFile("shared", ModeRead));
    ASSERT_TRUE(folder->OpenDirectory(String("folder"), true));
    EXPECT_FALSE(OpenMemoryFile("folder", ModeRead));
}

TEST_F(MemoryVolumeTest, RemovalStopsAtAnOpenFile)
{
    ASSERT_TRUE(folder->OpenFile(String("tree/a"), ModeWrite, true, nullptr));
    RefPointer<File> open = folder->OpenFile(String("tree/b"), ModeWrite, true, nullptr);
    ASSERT_TRUE(open);
    // The open file holds its directory, so the tree is in use.
    EXPECT_FALSE(folder->Remove(String("tree"), true));

    // The refusal must come before anything is deleted: even the closed file a is still there.
    EXPECT_TRUE(folder->FileExists(String("tree/a")));
    open = nullptr;
    EXPECT_TRUE(folder->Remove(String("tree"), false));
    EXPECT_FALSE(folder->Exists(String("tree")));

    RefPointer<Directory> volume = RootDirectory::Get()->OpenDirectory(String("memory"), false);
    EXPECT_FALSE(RootDirectory::Get()->Remove(String("memory"), true));
    EXPECT_EQ(volume->GetAttributesLocked() & AttributeRemovable, 0);
}

TEST_F(MemoryVolumeTest, RenameKeepsBytesAndRefusesTakenNames)
{
    RefPointer<MemoryFile> file = OpenMemoryFile("a", ModeWrite, true);
    ASSERT_TRUE(WriteAll(file.Get(), "bytes"));
    EXPECT_FALSE(folder->RenameElement(String("a"), String("b")));
    file = nullptr;
    // Names ignore case, so A is already taken by the file itself.
    EXPECT_FALSE(folder->RenameElement(String("a"), String("A")));
    EXPECT_TRUE(folder->RenameElement(String("a"), String("b")));
    EXPECT_FALSE(folder->Exists(String("a")));
    RefPointer<MemoryFile> renamed = OpenMemoryFile("B", ModeRead);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(ReadAll(renamed.Get()), "bytes");
    EXPECT_EQ(renamed->GetName(), String("b"));
}

TEST_F(MemoryVolumeTest, WrappedBlocksAreReadOnlyAndEachGetsItsOwnNode)
{
    EnsureStorageFactoriesRegistered();
    static const char block[] = "wrapped bytes";
    File::WrapArgs args;
    args.data = block;
    // Leaves out the terminating zero, which gives 13 bytes.
    args.size = sizeof block - 1;

    RefPointer<ObjectFactory> factory = ObjectFactory::Get();
    RefPointer<File> firstFile = factory->Make<File>(&args);
    RefPointer<File> secondFile = factory->Make<File>(&args);
    ASSERT_TRUE(firstFile && secondFile);
    EXPECT_NE(firstFile->GetName(), secondFile->GetName());
    EXPECT_EQ(firstFile->GetName().Find(UniChar(u'/')), String::npos);
    EXPECT_EQ(ReadAll(firstFile.Get()), "wrapped bytes");
    EXPECT_FALSE(firstFile->WriteAt(0, 1, "X", nullptr));

    RefPointer<Directory> volume = RootDirectory::Get()->OpenDirectory(String("memory"), false);
    const String name = firstFile->GetName();
    firstFile = nullptr;
    // A wrapped block stays in the volume after its handle closes, until it is removed by name.
    EXPECT_TRUE(volume->FileExists(name));
    EXPECT_FALSE(volume->SetAttributes(name, AttributeReadable | AttributeWritable | AttributeRemovable) &&
                 volume->OpenFile(name, ModeWrite, false, nullptr));
    EXPECT_TRUE(volume->Remove(name, false));
    const String secondName = secondFile->GetName();
    EXPECT_FALSE(volume->Remove(secondName, false));
    secondFile = nullptr;
    EXPECT_TRUE(volume->Remove(secondName, false));
    // Removing both nodes must leave the caller's bytes untouched.
    EXPECT_EQ(std::string(block), "wrapped bytes");

    Directory::OpenArgs other;
    // The factory picks by the type of the arguments, so directory arguments yield no File.
    EXPECT_FALSE(factory->Make<File>(&other));
}

} // namespace
} // namespace VARO
