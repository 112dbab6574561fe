/*
 * Tests archives as whole volumes: the exact bytes written, edits that move members, listing,
 * sharing, read-only files, and which files count as archives at all. Archive() reads the file on
 * disk directly, past the storage, so a test can tell what is already written from what is still
 * held in memory. Paths such as x.qbz/IMAGE100.QBZML run from root through the archive file into a
 * member. Inner blocks release handles where a test needs the write to have happened.
 */
#include "Storage/Zip/ZipStorageVolume.h"

#include "ZipTestSupport.h"

#include <sys/stat.h>

namespace VARO {
namespace {

using namespace ZipTest;

class ZipStorageVolumeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = ZipRoot();
        folder = temporary.Open();
        ASSERT_TRUE(folder);
    }

    std::string Archive(const char* name = "a.zip") const { return ReadNative(temporary.Native(name)); }

    // Nothing is created here, so the file has to exist. A zero-byte file ending in .zip or .qbz
    // opens as an empty archive.
    RefPointer<Directory> OpenArchive(const char* name = "a.zip")
    {
        return root->OpenDirectory(temporary.ProgramPath(name), false);
    }

    // Counts, size and offset of the end record at `at`.
    static std::string EndCounts(const std::string& bytes, size_t at)
    {
        // Offsets in the zip end record: 8 is the members on this disk, 10 the members in all, 12
        // the directory size, 16 the directory offset.
        return std::to_string(Read16(bytes, at + 8)) + "," + std::to_string(Read16(bytes, at + 10)) + "," +
               std::to_string(Read32(bytes, at + 12)) + "," + std::to_string(Read32(bytes, at + 16));
    }

    TemporaryFolder temporary;
    RefPointer<Directory> root;
    RefPointer<Directory> folder;
};

TEST_F(ZipStorageVolumeTest, AFiveCharacterMemberGivesTheKnownLayout)
{
    WriteNative(temporary.Native("a.zip"), "");
    RefPointer<Directory> archive = OpenArchive();
    ASSERT_TRUE(archive);
    EXPECT_EQ(Archive(), "") << "resolving a path must not write";
    {
        RefPointer<File> file = archive->OpenFile(String("abcde"), ModeRead | ModeWrite, true, nullptr);
        ASSERT_TRUE(file);
        const std::string bytes = Archive();
        // A new member is in the file as soon as it is opened, before it has data. Local header 30
        // + 5 for the name is 35, central record 46 + 5 is 51, end record 22: together 108.
        ASSERT_EQ(bytes.size(), 108u);
        EXPECT_EQ(Read32(bytes, 0), 0x04034B50u);
        EXPECT_EQ(Read32(bytes, 35), 0x02014B50u);
        EXPECT_EQ(Read32(bytes, 86), 0x06054B50u);
        // Two counts of 1, then a directory of 51 bytes that starts at 35, which puts the end
        // record at 35 + 51 = 86.
        EXPECT_EQ(EndCounts(bytes, 86), "1,1,51,35");
        ASSERT_TRUE(WriteAll(file.Get(), RandomBytes(10, 7)));
    }
    const std::string bytes = Archive();
    // The ten data bytes, stored as they are, push the directory from 35 to 45 and the end record
    // from 86 to 96, so 108 becomes 118.
    ASSERT_EQ(bytes.size(), 118u);
    EXPECT_EQ(Read32(bytes, 45), 0x02014B50u);
    EXPECT_EQ(EndCounts(bytes, 96), "1,1,51,45");
    // Written as the program writes members: version 20, no flags, times or attributes.
    EXPECT_EQ(Read16(bytes, 45 + 4), 20u);
    // Counted from the start of the central record, 6 is the version needed, 8 the flags, 10 the
    // method, 12 time and date together, and 38 the external attributes.
    EXPECT_EQ(Read16(bytes, 45 + 6), 20u);
    EXPECT_EQ(Read16(bytes, 45 + 8), 0u);
    EXPECT_EQ(Read16(bytes, 45 + 10), 0u) << "incompressible data is stored";
    EXPECT_EQ(Read32(bytes, 45 + 12), 0u);
    EXPECT_EQ(Read32(bytes, 45 + 38), 0u);
    EXPECT_EQ(ReadMember(archive.Get(), "abcde"), RandomBytes(10, 7));
}

TEST_F(ZipStorageVolumeTest, RemovingTheOnlyMemberLeavesTheEmptyEndRecord)
{
    WriteNative(temporary.Native("a.zip"), "");
    RefPointer<Directory> archive = OpenArchive();
    ASSERT_TRUE(archive);
    ASSERT_TRUE(WriteMember(archive.Get(), "member.txt", Repeated("text ", 100)));
    EXPECT_TRUE(archive->Remove(String("member.txt"), false));
    // These are the 22 bytes of an end record whose counts, size, offset and comment length are
    // zero. The file does not go back to zero bytes.
    EXPECT_EQ(Archive(), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    EXPECT_TRUE(archive->IsEmpty());
}

TEST_F(ZipStorageVolumeTest, AModelFilePathOpensForReadingAndWriting)
{
    WriteNative(temporary.Native("x.qbz"), "");
    const String modelPath = temporary.ProgramPath("x.qbz/IMAGE100.QBZML");
    const std::string model = "<?xml version=\"1.0\"?><QBZML>" + Repeated("<Brick/>", 200) + "</QBZML>";
    {
        // The path leads through the archive file, and the member is created inside it. The end of
        // the block releases the handle, which writes the member back.
        RefPointer<File> file = root->OpenFile(modelPath, ModeWrite, true, nullptr);
        ASSERT_TRUE(file);
        ASSERT_TRUE(WriteAll(file.Get(), model));
    }
    // The character pointer belongs to a temporary string that lives only to the end of this
    // statement, so it is passed on directly.
    ASSERT_TRUE(WriteMember(root.Get(), temporary.ProgramPath("x.qbz/IMAGE100.PNG").ToAString().GetData(),
                            RandomBytes(3000, 1)));
    {
        RefPointer<File> file = root->OpenFile(modelPath, ModeRead | ModeShareRead, false, nullptr);
        ASSERT_TRUE(file);
        EXPECT_TRUE(ReadAll(file.Get()) == model);
    }
    // The model member is deflated, the picture stored.
    const std::string bytes = Archive("x.qbz");
    // Offset 8 of the first local header is the method, where 8 means deflate. The model was
    // written first, so its header is the one at the start.
    EXPECT_EQ(Read16(bytes, 8), 8u);
    // If both members were stored, the headers would put the file above this sum, so the model
    // must have shrunk.
    EXPECT_LT(bytes.size(), model.size() + 3000);
    // The archive is found under its own name and with ".zip" appended.
    RefPointer<Directory> archive = OpenArchive("x.qbz");
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->GetName(), String("x.qbz"));
    // Opening under the longer name gives the handle already held, so both names lead to one
    // archive.
    EXPECT_EQ(root->OpenDirectory(temporary.ProgramPath("x.qbz.zip"), false), archive);
    // To the folder around it, the archive still counts as a file.
    EXPECT_TRUE(root->FileExists(temporary.ProgramPath("x.qbz")));

    // Placed last, so the checks above run even where unzip is missing.
    if (!HasTool("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    EXPECT_TRUE(UnzipTest(temporary.Native("x.qbz")));
}

TEST_F(ZipStorageVolumeTest, EditsInPlaceKeepTheArchiveValid)
{
    WriteNative(temporary.Native("a.zip"), "");
    RefPointer<Directory> archive = OpenArchive();
    ASSERT_TRUE(archive);
    const std::string first = Repeated("first member ", 300);
    // Random bytes do not shrink and repeated text does, so the edits below move members of both
    // kinds.
    const std::string second = RandomBytes(5000, 2);
    const std::string third = Repeated("third ", 50);
    ASSERT_TRUE(WriteMember(archive.Get(), "first.txt", first));
    ASSERT_TRUE(WriteMember(archive.Get(), "sub/second.bin", second));
    ASSERT_TRUE(WriteMember(archive.Get(), "third.txt", third));

    // Growing and shrinking the first member in data order moves every later one.
    const std::string grown = first + RandomBytes(20000, 3);
    ASSERT_TRUE(WriteMember(archive.Get(), "first.txt", grown));
    EXPECT_TRUE(ReadMember(archive.Get(), "sub/second.bin") == second);
    EXPECT_TRUE(ReadMember(archive.Get(), "third.txt") == third);
    // The member goes from over 20000 bytes to 5, so those behind it move towards the start.
    ASSERT_TRUE(WriteMember(archive.Get(), "first.txt", "short"));
    EXPECT_TRUE(ReadMember(archive.Get(), "sub/second.bin") == second);

    // An open stored member read straight from the archive follows the move.
    {
        RefPointer<File> reader =
            archive->OpenFile(String("sub/second.bin"), ModeRead | ModeShareRead, false, nullptr);
        ASSERT_TRUE(reader);
        // first.txt grows from 5 to 9000 bytes under the open reader, so the place of the reader's
        // data changes between its opening and its read.
        ASSERT_TRUE(WriteMember(archive.Get(), "first.txt", RandomBytes(9000, 4)));
        EXPECT_TRUE(ReadAll(reader.Get()) == second);
    }

    EXPECT_TRUE(archive->Remove(String("first.txt"), false));
    // Removing the folder takes sub/second.bin with it, as the Exists check below shows.
    EXPECT_TRUE(archive->Remove(String("sub"), false));
    EXPECT_TRUE(ReadMember(archive.Get(), "third.txt") == third);
    EXPECT_FALSE(archive->Exists(String("sub/second.bin")));

    if (!HasTool("unzip") || !HasTool("python3"))
        GTEST_SKIP() << "unzip or python3 is not installed";
    std::string output;
    EXPECT_TRUE(UnzipTest(temporary.Native("a.zip"), &output)) << output;
    // Compared as a whole, so a leftover sub/ entry would fail it. Fifty times six characters give
    // the 300.
    EXPECT_EQ(PythonListing(temporary.Native("a.zip")), "third.txt:300:" + Hex(third) + "\n");
}

TEST_F(ZipStorageVolumeTest, ListsAndIteratesMembersAndFolders)
{
    WriteNative(temporary.Native("a.zip"), "");
    RefPointer<Directory> archive = OpenArchive();
    ASSERT_TRUE(archive);
    // Creates both levels of the path in one call.
    ASSERT_TRUE(archive->OpenDirectory(String("Models/Old"), true));
    ASSERT_TRUE(WriteMember(archive.Get(), "b.xml", "<b/>"));
    ASSERT_TRUE(WriteMember(archive.Get(), "A.xml", "<a/>"));
    ASSERT_TRUE(WriteMember(archive.Get(), "c.txt", "c"));

    BasicSet<Descriptor> entries;
    archive->List(String("*.XML"), entries);
    // The pattern ignores case and leaves out c.txt and the folder. The entries come in name
    // order: A.xml is first though b.xml was written before it.
    ASSERT_EQ(entries.GetSize(), 2u);
    EXPECT_EQ(entries.begin()->name, String("A.xml"));
    EXPECT_EQ(entries.begin()->size, 4u);

    std::string visited;
    // BeginIteration and EndIteration enclose the walk, and IsAtEnd is asked before a file is
    // opened, so a folder without files would open none.
    archive->BeginIteration();
    for (; !archive->IsAtEnd(); archive->NextFile())
        visited += ReadAll(archive->OpenCurrentFile(ModeRead | ModeShareRead, nullptr).Get()) + " ";
    archive->EndIteration();
    // Files only, again by name and not by time of writing; the folder Models is passed over.
    EXPECT_EQ(visited, "<a/> <b/> c ");

    // Lookup ignores case as well, here for one folder and further down for a path of two.
    RefPointer<Directory> models = archive->OpenDirectory(String("models"), false);
    ASSERT_TRUE(models);
    models->IterateFirst();
    EXPECT_TRUE(models->IterateIsAtEnd()) << "a folder of folders has no files to visit";
    models->IterateClear();
    EXPECT_TRUE(archive->DirectoryExists(String("MODELS/old"), nullptr));
    EXPECT_EQ(archive->GetAttributes() & AttributeDirectory, AttributeDirectory);
}

TEST_F(ZipStorageVolumeTest, SharingRulesAndRemovalOfOpenMembers)
{
    WriteNative(temporary.Native("a.zip"), "");
    RefPointer<Directory> archive = OpenArchive();
    ASSERT_TRUE(archive);
    ASSERT_TRUE(WriteMember(archive.Get(), "m.txt", Repeated("shared ", 40)));

    RefPointer<File> reader1 = archive->OpenFile(String("m.txt"), ModeRead | ModeShareRead, false, nullptr);
    RefPointer<File> reader2 = archive->OpenFile(String("m.txt"), ModeRead | ModeShareRead, false, nullptr);
    ASSERT_TRUE(reader1);
    ASSERT_TRUE(reader2);
    // The readers share reading only, so a writer is kept out while they are open.
    EXPECT_FALSE(archive->OpenFile(String("m.txt"), ModeWrite, false, nullptr));
    EXPECT_FALSE(archive->Remove(String("m.txt"), true)) << "an open member is not removed";
    // Both readers have to go before the writers come, because neither of them shares writing.
    reader1 = nullptr;
    reader2 = nullptr;

    // Two sharing writers see one copy; it is written when the last one goes.
    const OpenMode both = ModeRead | ModeWrite | ModeShareRead | ModeShareWrite;
    RefPointer<File> writer1 = archive->OpenFile(String("m.txt"), both, false, nullptr);
    RefPointer<File> writer2 = archive->OpenFile(String("m.txt"), both, false, nullptr);
    ASSERT_TRUE(writer1);
    ASSERT_TRUE(writer2);
    ASSERT_TRUE(writer1->WriteAt(0, 3, "NEW", nullptr));
    char seen[3] = {};
    ASSERT_TRUE(writer2->ReadAt(0, 3, seen, nullptr));
    EXPECT_EQ(std::string(seen, 3), "NEW");
    // Taken after the write into memory and before the first release, so a difference could only
    // come from that release.
    const std::string before = Archive();
    writer1 = nullptr;
    EXPECT_EQ(Archive(), before) << "not written while another writer holds it";
    writer2 = nullptr;
    // The member began with "shared shared"; replacing its first three characters gives "NEWred
    // sh".
    EXPECT_EQ(ReadMember(archive.Get(), "m.txt").substr(0, 9), "NEWred sh");
}

TEST_F(ZipStorageVolumeTest, AReadOnlyArchiveIsReadButNeverWritten)
{
    WriteNative(temporary.Native("a.zip"), "");
    {
        // The archive is filled and released in this block, so no handle from the writable time is
        // left when chmod takes the write permission away.
        RefPointer<Directory> archive = OpenArchive();
        ASSERT_TRUE(archive);
        ASSERT_TRUE(WriteMember(archive.Get(), "m.txt", "content"));
    }
    ASSERT_EQ(chmod(temporary.Native("a.zip").c_str(), 0444), 0);
    const std::string before = Archive();
    RefPointer<Directory> archive = OpenArchive();
    ASSERT_TRUE(archive);
    EXPECT_EQ(ReadMember(archive.Get(), "m.txt"), "content");
    Attributes attributes = 0;
    ASSERT_TRUE(archive->GetAttributes(String("m.txt"), attributes));
    // Removable depends on the archive as well as on the member: a read-only file gives up none of
    // its members.
    EXPECT_EQ(attributes & AttributeRemovable, 0);
    EXPECT_FALSE(archive->OpenFile(String("m.txt"), ModeRead | ModeWrite, false, nullptr));
    EXPECT_FALSE(archive->OpenFile(String("new.txt"), ModeWrite, true, nullptr));
    EXPECT_FALSE(archive->OpenDirectory(String("folder"), true));
    EXPECT_FALSE(archive->Remove(String("m.txt"), true));
    // A call could refuse and still have rewritten the file, which the checks above would not
    // notice; comparing the bytes does.
    EXPECT_EQ(Archive(), before);
}

TEST_F(ZipStorageVolumeTest, ProbingAFileThatIsNoArchiveLeavesItUntouched)
{
    // notes.txt has content but no end record, and empty.txt has no content and no archive
    // extension. Neither may serve as a folder on the way to a member.
    const std::string text = "just some text, no archive\n";
    WriteNative(temporary.Native("notes.txt"), text);
    WriteNative(temporary.Native("empty.txt"), "");
    struct stat before;
    ASSERT_EQ(stat(temporary.Native("empty.txt").c_str(), &before), 0);

    EXPECT_FALSE(root->OpenFile(temporary.ProgramPath("notes.txt/member"), ModeRead, false, nullptr));
    EXPECT_FALSE(root->OpenDirectory(temporary.ProgramPath("notes.txt"), false));
    EXPECT_FALSE(root->Exists(temporary.ProgramPath("notes.txt/member")));
    EXPECT_FALSE(root->OpenFile(temporary.ProgramPath("empty.txt/member"), ModeRead, false, nullptr));
    EXPECT_FALSE(root->Exists(temporary.ProgramPath("empty.txt/a/b")));
    EXPECT_FALSE(root->OpenDirectory(temporary.ProgramPath("missing/a"), false));

    EXPECT_EQ(ReadNative(temporary.Native("notes.txt")), text);
    struct stat after;
    ASSERT_EQ(stat(temporary.Native("empty.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_size, 0);
    // An empty file rewritten as empty keeps its size, so only the modification time, down to the
    // nanoseconds, can show a write.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(ZipStorageVolumeTest, OnlyAnArchiveExtensionMakesAnEmptyFileAnArchive)
{
    // The last extension decides, whatever its case: pack.zip.bak and the bare name zip do not
    // qualify, PACK.ZIP does.
    const struct
    {
        const char* name;
        bool isArchive;
    } cases[] = {
        {"notes.txt", false}, {"plain", false},   {"pack.zip.bak", false}, {"zip", false},
        {"pack.zip", true},   {"PACK.ZIP", true}, {"model.qbz", true},
    };
    for (const auto& example : cases)
    {
        WriteNative(temporary.Native(example.name), "");
        const std::string through = std::string(example.name) + "/member.txt";
        const u64 size = 4;
        // Creation is allowed here, so a refusal comes from the file not counting as an archive
        // and not from the missing member.
        RefPointer<File> written =
            root->OpenFile(temporary.ProgramPath(through.c_str()), ModeRead | ModeWrite, true, &size);
        EXPECT_EQ(static_cast<bool>(written), example.isArchive) << example.name;
        // Released before the file is read or deleted below, so no write can still follow.
        written = nullptr;
        if (!example.isArchive)
        {
            EXPECT_EQ(ReadNative(temporary.Native(example.name)), "")
                << example.name << " stays an empty file";
        }
        // Left in place, pack.zip would be the same file as PACK.ZIP on a file system that ignores
        // case.
        std::remove(temporary.Native(example.name).c_str());
    }
}

TEST_F(ZipStorageVolumeTest, AnArchiveNamedWithoutItsExtensionIsFound)
{
    WriteNative(temporary.Native("pack.zip"), "");
    {
        RefPointer<Directory> archive = OpenArchive("pack.zip");
        ASSERT_TRUE(archive);
        ASSERT_TRUE(WriteMember(archive.Get(), "inside.txt", "found"));
    }
    // There is no file named pack, so the lookup has to go on to pack.zip. The handle keeps the
    // name that was asked for.
    RefPointer<Directory> archive = OpenArchive("pack");
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->GetName(), String("pack"));
    // The full name has to work too while the archive is open under the short one.
    EXPECT_EQ(ReadMember(root.Get(), temporary.ProgramPath("pack.zip/inside.txt").ToAString().GetData()),
              "found");
}

} // namespace
} // namespace VARO
