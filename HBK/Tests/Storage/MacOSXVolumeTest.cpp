/*
 * Tests the native volume against the real file system: each test prepares or inspects entries
 * with system calls and drives the directory and file classes in between. The recurring rules are
 * that names match without case while the stored spelling is kept, that creating and renaming do
 * not replace another entry, and that an open file cannot be removed. File position, short
 * transfers, times, permissions and symbolic links are covered as well.
 */
#include "Storage/MacOSXDirectory.h"

#include "Storage/MacOSXFile.h"
#include "StorageTestSupport.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace VARO {
namespace {

using namespace StorageTest;

// Examines the entry itself and does not follow a link, so a symbolic link counts as existing even
// when its target is gone.
bool MacOSXNativePathExists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

class MacOSXVolumeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = temporary.Open();
        ASSERT_TRUE(folder);
    }

    TemporaryFolder temporary;
    RefPointer<Directory> folder;
};

TEST_F(MacOSXVolumeTest, NamesMatchWithoutCase)
{
    ASSERT_EQ(mkdir(temporary.Native("Data").c_str(), 0755), 0);
    WriteNative(temporary.Native("Data/Materials.xml"), "<materials/>");

    RefPointer<File> file = folder->OpenFile(String("data/materials.xml"), ModeRead, false, nullptr);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAll(file.Get()), "<materials/>");
    // The file reports the spelling stored on disk, not the one it was opened with.
    EXPECT_EQ(file->GetName(true), temporary.ProgramPath("Data/Materials.xml"));
    EXPECT_TRUE(folder->FileExists(String("DATA/MATERIALS.XML")));
    EXPECT_TRUE(RootDirectory::Get()->DirectoryExists(temporary.ProgramPath("DATA"), nullptr));

    // Writing through another case changes the one file, never makes a second.
    {
        RefPointer<File> writer = folder->OpenFile(String("data/MATERIALS.xml"), ModeWrite, true, nullptr);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(WriteAll(writer.Get(), "<new/>"));
    }
    // Opening for writing does not cut the file. The 6 new bytes replace "<mater" at the front,
    // and "ials/>" remains from the old text.
    EXPECT_EQ(ReadNative(temporary.Native("Data/Materials.xml")), "<new/>ials/>");
    EXPECT_EQ(folder->OpenDirectory(String("data"), false)->IsEmpty(), false);
}

TEST_F(MacOSXVolumeTest, ListingsAreSortedWithoutCase)
{
    // Written out of order and in mixed case. Ignoring case, "B-folder" comes before "b.txt"
    // because "-" sorts before ".".
    for (const char* name : {"b.txt", "C.txt", "a.TXT"})
        WriteNative(temporary.Native(name), "x");
    ASSERT_EQ(mkdir(temporary.Native("B-folder").c_str(), 0755), 0);

    BasicSet<Descriptor> entries;
    folder->List(String("*"), entries);
    std::string names;
    for (const Descriptor& entry : entries)
        names += entry.name.ToAString().GetData() + std::string(" ");
    EXPECT_EQ(names, "a.TXT B-folder b.txt C.txt ");
    for (const Descriptor& entry : entries)
    {
        const bool isFolder = entry.name == String("B-folder");
        EXPECT_EQ((entry.attributes & AttributeDirectory) != 0, isFolder);
        // Each file holds one byte, and a folder is listed with size 0.
        EXPECT_EQ(entry.size, isFolder ? 0u : 1u);
    }
}

TEST_F(MacOSXVolumeTest, AnOpenFileBlocksRemoval)
{
    WriteNative(temporary.Native("busy"), "x");
    // Two opens of one path must be counted separately: closing the first still leaves the entry
    // busy. Force does not help, and asking with another case finds the same open path.
    RefPointer<File> first = folder->OpenFile(String("busy"), ModeRead | ModeShareRead, false, nullptr);
    RefPointer<File> second = folder->OpenFile(String("busy"), ModeRead | ModeShareRead, false, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(folder->Remove(String("busy"), true));
    first = nullptr;
    EXPECT_FALSE(folder->Remove(String("BUSY"), true));
    second = nullptr;
    EXPECT_TRUE(folder->Remove(String("BUSY"), false));
    EXPECT_FALSE(MacOSXNativePathExists(temporary.Native("busy")));
}

TEST_F(MacOSXVolumeTest, FilesOpenedAndReleasedOnManyThreadsKeepTheOpenPathsRight)
{
    WriteNative(temporary.Native("shared"), "x");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // Each reference is dropped at once, so the four threads make 800 opens and releases that
        // compete with one another and with the open below.
        threads.emplace_back([this] {
            for (int i = 0; i < 200; ++i)
                folder->OpenFile(String("shared"), ModeRead | ModeShareRead, false, nullptr);
        });
    }
    RefPointer<File> held = folder->OpenFile(String("shared"), ModeRead | ModeShareRead, false, nullptr);
    // After joining, only the held reference remains. A lost count would let the first removal
    // succeed, and a surplus one would block the second.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(folder->Remove(String("shared"), false));
    held = nullptr;
    EXPECT_TRUE(folder->Remove(String("shared"), false));
}

TEST_F(MacOSXVolumeTest, CreatingNeverReplacesAnExistingEntry)
{
    // Opening with `create` opens what is there, as it is.
    WriteNative(temporary.Native("kept"), "precious");
    {
        RefPointer<File> kept = folder->OpenFile(String("kept"), ModeRead | ModeWrite, true, nullptr);
        ASSERT_TRUE(kept);
        EXPECT_EQ(ReadAll(kept.Get()), "precious");
    }
    // An entry that the plain open refuses, for every user (root included),
    // is not opened or replaced by the creating step either: a pipe is no file.
    ASSERT_EQ(mkfifo(temporary.Native("pipe").c_str(), 0666), 0);
    EXPECT_FALSE(folder->OpenFile(String("pipe"), ModeRead | ModeWrite, true, nullptr));
    struct stat info;
    // Looks at the entry without opening it, to confirm that the pipe is still a pipe and was not
    // replaced by a file.
    ASSERT_EQ(lstat(temporary.Native("pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    // A file without write permission is refused for writing, for every user.
    ASSERT_EQ(chmod(temporary.Native("kept").c_str(), 0444), 0);
    EXPECT_FALSE(folder->OpenFile(String("kept"), ModeWrite, true, nullptr));
    EXPECT_EQ(ReadNative(temporary.Native("kept")), "precious");

    const u64 size = 100;
    // The requested size is applied on creation, and the position still starts at 0 and not at the
    // end.
    RefPointer<File> created = folder->OpenFile(String("new"), ModeRead | ModeWrite, true, &size);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->GetSize(), 100u);
    EXPECT_EQ(created->GetPosition(), 0u);
}

TEST_F(MacOSXVolumeTest, SizeAndPositionRules)
{
    const u64 size = 100;
    RefPointer<File> file = folder->OpenFile(String("f"), ModeRead | ModeWrite, true, &size);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Seek(50));
    // Growing leaves the position alone, while cutting to 10 pulls it back from 50 to the new end.
    ASSERT_TRUE(file->SetSize(200));
    EXPECT_EQ(file->GetPosition(), 50u);
    ASSERT_TRUE(file->SetSize(10));
    EXPECT_EQ(file->GetPosition(), 10u);
    // The end itself is a valid position. One byte further is refused, and the refusal leaves the
    // position unchanged.
    EXPECT_TRUE(file->Seek(10));
    EXPECT_FALSE(file->Seek(11));
    EXPECT_EQ(file->GetPosition(), 10u);

    ASSERT_TRUE(file->SetSize(100));
    char buffer[100];
    u64 done = 0;
    // Only 20 bytes lie between offset 80 and the end at 100. A short read counts as a failure but
    // still reports what it delivered, so callers can use the count.
    EXPECT_FALSE(file->ReadAt(80, 100, buffer, &done));
    EXPECT_EQ(done, 20u);
    // Asking for no bytes succeeds and sets the count to 0, which clears the 20 from before.
    EXPECT_TRUE(file->Read(0, buffer, &done));
    EXPECT_EQ(done, 0u);

    // The shared read mode alone is enough for reading, and it gives no right to write.
    RefPointer<File> reader = folder->OpenFile(String("f"), ModeShareRead, false, nullptr);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->ReadAt(0, 10, buffer, nullptr));
    EXPECT_FALSE(reader->WriteAt(0, 1, buffer, nullptr));
}

TEST_F(MacOSXVolumeTest, AFailedWriteIsReportedWithTheBytesWritten)
{
    RefPointer<File> file = folder->OpenFile(String("limited"), ModeWrite, true, nullptr);
    ASSERT_TRUE(file);
    // A file size limit stands in for a full disk.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Without this the signal for exceeding the limit would end the test process instead of
    // letting the write return an error.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string bytes(8192, 'x');
    u64 done = 0;
    const bool written = file->Write(bytes.size(), bytes.data(), &done);
    // The limit and the handler are restored before the checks, so a failing check cannot leave
    // later tests with a limited file size.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    // Half of the 8192 bytes fit under the limit, and the count must say so although the call
    // failed.
    EXPECT_EQ(done, 4096u);
}

TEST_F(MacOSXVolumeTest, TimesAndAttributes)
{
    WriteNative(temporary.Native("t"), "x");
    RefPointer<File> file = folder->OpenFile(String("t"), ModeRead, false, nullptr);
    const Times times = file->GetTimes();
    EXPECT_NE(times.modificationTime, 0u);
    // The access time is reported as equal to the modification time, so a test cannot use it as an
    // independent value.
    EXPECT_EQ(times.accessTime, times.modificationTime);

    Times set = times;
    // Shifts the time to a different value, so a call that reported success without changing
    // anything would be caught when reading back.
    set.modificationTime -= 3600ULL * 10000000ULL;
    ASSERT_TRUE(folder->SetElementTimes(String("t"), set));
    Times read;
    ASSERT_TRUE(folder->GetElementTimes(String("t"), read));
    EXPECT_EQ(read.modificationTime, set.modificationTime);

    ASSERT_TRUE(folder->SetAttributes(String("t"), AttributeReadable));
    struct stat info;
    ASSERT_EQ(stat(temporary.Native("t").c_str(), &info), 0);
    // Readable alone must clear the owner's write and execute bits. The mask leaves the group and
    // other bits out of the comparison.
    EXPECT_EQ(info.st_mode & 0700, 0400u);
    Attributes attributes = 0;
    ASSERT_TRUE(folder->GetAttributes(String("t"), attributes));
    EXPECT_EQ(attributes, AttributeReadable);
    EXPECT_FALSE(folder->GetAttributes(String("none"), attributes));
    EXPECT_EQ(folder->GetAttributesLocked(), AttributeDirectory | AttributeReadable | AttributeWritable |
                                                 AttributeRemovable | AttributeExecutable);
}

TEST_F(MacOSXVolumeTest, IsEmptyAnswersWhetherTheFolderHasEntries)
{
    // Creating this folder serves both checks: it is empty itself, and it is the entry that makes
    // its parent non-empty.
    RefPointer<Directory> empty = folder->OpenDirectory(String("empty"), true);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_FALSE(folder->IsEmpty());
}

TEST_F(MacOSXVolumeTest, ForcedRemovalNeverFollowsSymbolicLinks)
{
    ASSERT_EQ(mkdir(temporary.Native("outside").c_str(), 0555), 0);
    WriteNative(temporary.Native("outside/file"), "keep");
    ASSERT_EQ(mkdir(temporary.Native("tree").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(temporary.Native("tree/locked").c_str(), 0555), 0);
    // The link leads out of the tree. Removing the tree must delete the link itself and leave the
    // directory behind it alone.
    ASSERT_EQ(symlink(temporary.Native("outside").c_str(), temporary.Native("tree/link").c_str()), 0);

    EXPECT_TRUE(folder->Remove(String("tree"), true));
    EXPECT_FALSE(MacOSXNativePathExists(temporary.Native("tree")));
    EXPECT_EQ(ReadNative(temporary.Native("outside/file")), "keep");
    struct stat info;
    ASSERT_EQ(stat(temporary.Native("outside").c_str(), &info), 0);
    // An unchanged mode shows more than the surviving file does: a removal that followed the link
    // and made its target writable would be noticed here.
    EXPECT_EQ(info.st_mode & 0777, 0555u);

    ASSERT_EQ(symlink(temporary.Native("outside").c_str(), temporary.Native("link").c_str()), 0);
    // Here the link is the very entry being removed, not something met further down in a tree.
    EXPECT_TRUE(folder->Remove(String("link"), true));
    EXPECT_EQ(ReadNative(temporary.Native("outside/file")), "keep");
}

TEST_F(MacOSXVolumeTest, RenameNeverReplacesAnotherEntry)
{
    WriteNative(temporary.Native("a"), "a");
    WriteNative(temporary.Native("B"), "b");
    // "b" finds the existing "B", which is a different entry, so the rename is refused and both
    // contents stay.
    EXPECT_FALSE(folder->RenameElement(String("a"), String("b")));
    EXPECT_EQ(ReadNative(temporary.Native("B")), "b");
    // The new name also matches an existing entry, but that entry is the one being renamed, so a
    // change of case alone is allowed.
    EXPECT_TRUE(folder->RenameElement(String("a"), String("A")));
    EXPECT_EQ(ReadNative(temporary.Native("A")), "a");
    EXPECT_TRUE(folder->RenameElement(String("A"), String("c")));
    EXPECT_EQ(ReadNative(temporary.Native("c")), "a");
}

TEST_F(MacOSXVolumeTest, NamesThatAreNoSingleComponentAreRefused)
{
    RefPointer<Directory> inner = folder->OpenDirectory(String("inner"), true);
    // These calls take a single name and not a path, so special names must be refused here and are
    // not folded away as in a path.
    for (const char* name : {"", "..", "."})
    {
        EXPECT_FALSE(inner->OpenElementFile(String(name), ModeWrite, true, nullptr)) << name;
        EXPECT_FALSE(inner->CreateElementDirectory(String(name))) << name;
    }
    // From inner this would create a file in the temporary folder above it, which is where the
    // next check looks.
    EXPECT_FALSE(inner->OpenElementFile(String("../escape"), ModeWrite, true, nullptr));
    EXPECT_FALSE(MacOSXNativePathExists(temporary.Native("escape")));
}

} // namespace
} // namespace VARO
