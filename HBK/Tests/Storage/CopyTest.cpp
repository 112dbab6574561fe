/*
 * Exercises copying, moving, listing and iterating over directories, within a memory volume and
 * between it and a native temporary folder. The fixture opens one folder of each kind, and the
 * tests fill them, run one operation and read the result back through the other path where there
 * is one. Two flags end the copy and move calls: the first allows overwriting, the second forces
 * past a read-only target. Refusals are checked together with what they leave behind, since a
 * refused operation must not damage the source or the target.
 */
#include "Storage/Directory.h"

#include "Storage/FileSystemLock.h"
#include "Storage/MemoryDirectory.h"
#include "StorageTestSupport.h"

#include <sys/stat.h>

namespace VARO {
namespace {

using namespace StorageTest;

// The marker text keeps a file that cannot be opened apart from an empty one, which gives an empty
// string.
std::string ReadFile(Directory* directory, const char* path)
{
    RefPointer<File> file = directory->OpenFile(String(path), ModeRead | ModeShareRead, false, nullptr);
    return file ? ReadAll(file.Get()) : "<missing>";
}

void MakeFile(Directory* directory, const char* path, const std::string& bytes)
{
    // Opening with create keeps the bytes of an existing file, so the size is cut to zero first.
    // Otherwise a shorter text would leave the old tail in place.
    RefPointer<File> file = directory->OpenFile(String(path), ModeRead | ModeWrite, true, nullptr);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->SetSize(0));
    ASSERT_TRUE(WriteAll(file.Get(), bytes));
}

// Keeps the order of the set, so comparing the result with a list also checks the sorting.
BasicArray<String> Names(const BasicSet<Descriptor>& entries)
{
    BasicArray<String> names;
    for (const Descriptor& entry : entries)
        names.Append(entry.name);
    return names;
}

class CopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        native = temporary.Open();
        ASSERT_TRUE(native);
        ASSERT_TRUE(memory.Get());
    }

    // Declared before the directory opened from it: members are destroyed in reverse order, so
    // that reference is released first.
    TemporaryFolder temporary;
    RefPointer<Directory> native;
    MemoryFolder memory;
};

TEST_F(CopyTest, CopiesEveryEntryBetweenTheNativeAndMemoryVolumes)
{
    ASSERT_EQ(mkdir(temporary.Native("src").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(temporary.Native("src/sub").c_str(), 0755), 0);
    WriteNative(temporary.Native("src/one.txt"), "first");
    WriteNative(temporary.Native("src/sub/two.bin"), std::string(3000000, 'x'));

    // The pattern copies what is inside src and not src itself, so one.txt lands directly in dst,
    // which the copy has to create along with dst/sub.
    ASSERT_TRUE(native->Copy(String("src/*"), memory.Get(), String("dst"), false, false));
    EXPECT_EQ(ReadFile(memory.Get(), "dst/one.txt"), "first");
    EXPECT_EQ(ReadFile(memory.Get(), "dst/sub/two.bin"), std::string(3000000, 'x'));

    ASSERT_TRUE(memory->Copy(String("dst/*"), native.Get(), String("back"), false, false));
    EXPECT_EQ(ReadNative(temporary.Native("back/one.txt")), "first");
    EXPECT_EQ(ReadNative(temporary.Native("back/sub/two.bin")), std::string(3000000, 'x'));

    // Without overwrite an existing file stops the copy.
    EXPECT_FALSE(memory->Copy(String("dst/*"), native.Get(), String("back"), false, false));
    EXPECT_TRUE(memory->Copy(String("dst/*"), native.Get(), String("back"), true, false));
}

TEST_F(CopyTest, OverwriteDecidesAndTheCopyTakesLengthBytesAttributesAndTimes)
{
    MakeFile(memory.Get(), "source", "new content");
    // Longer than the source on purpose: 24 bytes against 11. A copy that wrote the bytes without
    // cutting the length would leave a visible tail.
    MakeFile(memory.Get(), "target", "older and longer content");
    Times times;
    times.creationTime = 1;
    times.modificationTime = 2;
    times.accessTime = 3;
    // Leaves out the writable bit. The source gets it added for the first copy, so that the target
    // stays replaceable for the second one.
    const Attributes attributes = AttributeReadable | AttributeRemovable | AttributeCarried;
    {
        RefPointer<File> source = memory->OpenFile(String("source"), ModeRead, false, nullptr);
        ASSERT_TRUE(source->SetInfo(attributes | AttributeWritable, times));
    }

    EXPECT_FALSE(memory->CopyElement(String("source"), memory.Get(), String("target"), false, false));
    EXPECT_EQ(ReadFile(memory.Get(), "target"), "older and longer content");

    ASSERT_TRUE(memory->CopyElement(String("source"), memory.Get(), String("target"), true, false));
    EXPECT_EQ(ReadFile(memory.Get(), "target"), "new content");
    Times copiedTimes;
    ASSERT_TRUE(memory->GetElementTimes(String("target"), copiedTimes));
    EXPECT_EQ(copiedTimes, times);

    // A read-only source gives a read-only copy, which only force overwrites.
    ASSERT_TRUE(memory->SetAttributes(String("source"), attributes));
    // The target is still writable here, so plain overwrite is enough. This copy then makes it
    // read-only, and the identical call below fails until force is given.
    ASSERT_TRUE(memory->CopyElement(String("source"), memory.Get(), String("target"), true, false));
    Attributes copied = 0;
    ASSERT_TRUE(memory->GetAttributes(String("target"), copied));
    EXPECT_EQ(copied, attributes);
    EXPECT_FALSE(memory->CopyElement(String("source"), memory.Get(), String("target"), true, false));
    EXPECT_TRUE(memory->CopyElement(String("source"), memory.Get(), String("target"), true, true));
}

TEST_F(CopyTest, ARefusedNativeTargetIsForcedWritable)
{
    WriteNative(temporary.Native("source"), "fresh");
    WriteNative(temporary.Native("target"), "stale");
    // Taking away write permission makes overwrite alone insufficient. The refused copy must leave
    // the old bytes, and the forced one must replace them.
    ASSERT_EQ(chmod(temporary.Native("target").c_str(), 0444), 0);
    EXPECT_FALSE(native->CopyElement(String("source"), native.Get(), String("target"), true, false));
    EXPECT_EQ(ReadNative(temporary.Native("target")), "stale");
    EXPECT_TRUE(native->CopyElement(String("source"), native.Get(), String("target"), true, true));
    EXPECT_EQ(ReadNative(temporary.Native("target")), "fresh");
}

TEST_F(CopyTest, ADirectoryIsNeverCopiedIntoItself)
{
    ASSERT_TRUE(memory->OpenDirectory(String("d/e"), true));
    MakeFile(memory.Get(), "d/file", "x");

    EXPECT_FALSE(memory->Copy(String("d"), memory.Get(), String("d/e/copy"), false, false));
    EXPECT_FALSE(memory->Exists(String("d/e/copy")));
    // Names match without case, so "D" is the source itself and is refused. The exact same path,
    // one line further down, counts as a success with nothing to do.
    EXPECT_FALSE(memory->Copy(String("d"), memory.Get(), String("D"), false, false));
    EXPECT_TRUE(memory->Copy(String("d"), memory.Get(), String("d"), false, false));
    // The element copy refuses it too, where the listing would otherwise grow without end.
    EXPECT_FALSE(memory->CopyElement(String("d"), memory->OpenDirectory(String("d/e"), false).Get(),
                                     String("d"), false, false));
    EXPECT_FALSE(memory->Exists(String("d/e/d")));
    // An ordinary copy to a sibling still works, which shows that the refusals above depend on the
    // destination and not on the source.
    EXPECT_TRUE(memory->Copy(String("d"), memory.Get(), String("copy"), false, false));
    EXPECT_EQ(ReadFile(memory.Get(), "copy/file"), "x");
}

TEST_F(CopyTest, AMoveThatCannotCopyLeavesTheSource)
{
    MakeFile(memory.Get(), "a", "bytes");
    MakeFile(memory.Get(), "b", "other");
    // Overwrite is off and b exists, so the copying half of the move fails. The source may go only
    // after its bytes have arrived.
    EXPECT_FALSE(memory->MoveElement(String("a"), memory.Get(), String("b"), false, false));
    EXPECT_EQ(ReadFile(memory.Get(), "a"), "bytes");
    // A move between volumes: the bytes must turn up in the native folder and the memory entry
    // must be gone.
    EXPECT_TRUE(memory->MoveElement(String("a"), native.Get(), String("moved"), false, false));
    EXPECT_FALSE(memory->Exists(String("a")));
    EXPECT_EQ(ReadNative(temporary.Native("moved")), "bytes");
}

TEST_F(CopyTest, ListMatchesAPatternInNameOrderWithoutCase)
{
    // The mixed case matters: sorting by character code would put "Materials.xml" before "b.xml",
    // while the expected order ignores case and puts it last.
    for (const char* name : {"b.xml", "A.XML", "c.txt", "Materials.xml"})
        MakeFile(memory.Get(), name, "x");
    ASSERT_TRUE(memory->OpenDirectory(String("dir.xml"), true));

    BasicSet<Descriptor> entries;
    RefPointer<Directory> volume = RootDirectory::Get()->OpenDirectory(String("memory"), false);
    // The pattern is relative to the volume, so the seven characters of "memory/" are cut from the
    // front of the full path.
    String pattern = memory.ProgramPath().SubString(7);
    pattern += "/*.xml";
    volume->List(pattern, entries);
    const BasicArray<String> expected{String("A.XML"), String("b.xml"), String("dir.xml"),
                                      String("Materials.xml")};
    EXPECT_EQ(Names(entries), expected);

    // An entry present in both the cache and the volume is listed once.
    RefPointer<Directory> open = memory->OpenDirectory(String("DIR.xml"), false);
    entries.Clear();
    memory->List(String("*"), entries);
    EXPECT_EQ(entries.GetSize(), 5u);
}

TEST_F(CopyTest, IterationVisitsFilesInNameOrderAndSkipsDirectories)
{
    // Created in reverse order, with "a-folder" sorting between the two files. The text "12"
    // therefore proves both the order and the skipping.
    MakeFile(memory.Get(), "b", "2");
    MakeFile(memory.Get(), "A", "1");
    ASSERT_TRUE(memory->OpenDirectory(String("a-folder"), true));

    std::string visited;
    EXPECT_FALSE(FileSystemLock::IsHeldByThisThread());
    // From here until EndIteration this thread holds the file system lock, so each start needs its
    // matching end.
    memory->BeginIteration();
    EXPECT_TRUE(FileSystemLock::IsHeldByThisThread()) << "the iteration holds the file system";
    while (!memory->IsAtEnd())
    {
        RefPointer<File> file = memory->OpenCurrentFile(ModeRead | ModeShareRead, nullptr);
        EXPECT_TRUE(file);
        if (file)
            visited += ReadAll(file.Get());
        // Advances even when the open failed, so a failure is reported without the loop running
        // forever.
        memory->NextFile();
    }
    // Reaching the last file does not finish the iteration; it stays active until it is ended
    // explicitly.
    EXPECT_TRUE(memory->IterateIsActive());
    memory->EndIteration();
    EXPECT_FALSE(memory->IterateIsActive());
    EXPECT_FALSE(FileSystemLock::IsHeldByThisThread());
    EXPECT_EQ(visited, "12");

    // A directory that goes away in the middle of an iteration lets go of the file system.
    {
        RefPointer<Directory> folder = memory->OpenDirectory(String("a-folder"), false);
        folder->BeginIteration();
    }
    EXPECT_FALSE(FileSystemLock::IsHeldByThisThread());
}

// A volume whose listing carries names from outside, as an archive could.
class HostileDirectory : public MemoryDirectory
{
public:
    using MemoryDirectory::MemoryDirectory;

    // Ignores the requested pattern and reports the same names each time. Seen from a folder named
    // inside, "a/../../escape" folds to a file next to that folder, which is the place the test
    // inspects afterwards.
    void ListElements(const String&, BasicSet<Descriptor>& out) override
    {
        for (const char* entryName : {"..", "a/../../escape", "x\\y", "."})
        {
            Descriptor entry;
            entry.name = String(entryName);
            out.Insert(entry);
        }
    }
};

TEST_F(CopyTest, NamesFromOutsideNeverLeaveTheDestination)
{
    ASSERT_EQ(mkdir(temporary.Native("inside").c_str(), 0755), 0);
    RefPointer<Directory> inside = native->OpenDirectory(String("inside"), false);
    ASSERT_TRUE(inside);

    MakeFile(memory.Get(), "escape", "x");
    MakeFile(memory.Get(), "safe", "x");
    EXPECT_FALSE(memory->CopyElement(String("safe"), inside.Get(), String(".."), false, false));
    EXPECT_FALSE(memory->CopyElement(String("safe"), inside.Get(), String("../escape"), false, false));
    EXPECT_FALSE(memory->CopyElement(String("safe"), inside.Get(), String("a\\b"), false, false));
    EXPECT_FALSE(memory->CopyElement(String("safe"), inside.Get(), String(""), false, false));
    // The explicit length of 3 keeps the zero character and the "b" behind it; without it the
    // string could end after "a".
    EXPECT_FALSE(memory->CopyElement(String("safe"), inside.Get(), String(u"a\u0000b", 3), false, false));

    RefPointer<Directory> hostile = Make<HostileDirectory>(String("hostile"), memory.Get(), nullptr);
    // One unacceptable name is enough to fail the whole copy, and the destination must still be
    // empty afterwards.
    EXPECT_FALSE(hostile->Copy(String("*"), inside.Get(), String(), false, false));
    EXPECT_FALSE(native->Exists(String("escape")));
    EXPECT_TRUE(inside->IsEmpty());
}

} // namespace
} // namespace VARO
