/*
 * Exercises archives that a storage folder mounts as directories, from creating the first image to
 * refusing damaged ones. The tests put bytes on disk through native file calls or through a
 * mounted archive, then look at the result from the other side, so both the stored format and the
 * directory interface are pinned down. A mounted archive lives as long as something holds it, so
 * many tests drop their handles on purpose to force a fresh mount. Expected images are assembled
 * from chunk and record helpers and compared byte for byte.
 */
#include "Storage/Zok/ZokkStorageVolume.h"

#include "Base/TraceHook.h"
#include "Storage/Zok/ZokkFile.h"
#include "Storage/Zok/ZokkStorageDirectory.h"
#include "Support/TraceLines.h"
#include "ZokTestSupport.h"

#include <sys/stat.h>

namespace VARO {
namespace {

using namespace StorageTest;
using namespace ZokTest;

// Reading that also lets other handles read. Plain ModeRead shares nothing, so a second reader
// would be refused while such a handle is open.
constexpr OpenMode ReadSharedZokkStorageVolume = ModeRead | ModeShareRead;
constexpr OpenMode ReadWrite = ModeRead | ModeWrite;

// Reaches the archive behind a mounted directory so that tests can look at its file mode. The
// result is null for a null pointer or for a directory of another kind, since dynamic_cast yields
// null in both cases.
ZokkFile* ArchiveOf(Directory* directory)
{
    auto* archiveDirectory = dynamic_cast<ZokkStorageDirectory*>(directory);
    return archiveDirectory != nullptr ? archiveDirectory->GetVolume()->GetArchive() : nullptr;
}

// Payload of the tree chunk of an archive with no entries. Apart from the empty name it is 2 + 4 +
// 8 + 4 = 18 bytes of big-endian fields, and the last four bytes are zero because nothing follows.
std::string EmptyTree()
{
    return BigEndian(1, 2) + BigEndian(0, 4) + Utf16Name(u"") + BigEndian(20, 8) + BigEndian(0, 4);
}

// Gives each test a temporary folder of its own, seen both as native files and as a Directory, so
// archives with the same name in different tests do not meet.
class ZokkStorageVolumeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZokRoot();
        folder = temporary.Open();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use folder
        // without checking it.
        ASSERT_TRUE(folder);
    }

    // A new archive in the temporary folder, holding the given files in order.
    void MakeArchive(const char* name, std::initializer_list<std::pair<const char*, std::string>> files)
    {
        // The archive handle is local, so it is let go on return. Tests rely on that: their next
        // OpenDirectory mounts the stored bytes afresh instead of finding the writable archive
        // used here.
        RefPointer<Directory> archive = ZokkStorageFactory::Mount(folder.Get(), String(name), true);
        // A fatal assertion returns from this helper only, which is why it has to return void; the
        // calling test goes on and meets the incomplete archive in its own assertions.
        ASSERT_TRUE(archive);
        for (const auto& [fileName, bytes] : files)
        {
            RefPointer<File> file = archive->OpenFile(String(fileName), ReadWrite, true, nullptr);
            ASSERT_TRUE(file);
            ASSERT_TRUE(WriteAll(file.Get(), bytes));
        }
    }

    // Reads the native file and not the mounted volume, so a comparison made while an archive is
    // still open shows what has already reached the disk.
    std::string Bytes(const char* name) const { return ReadNative(temporary.Native(name)); }

    // Declared before folder, because members are destroyed in reverse order: the directory handle
    // is released before the temporary folder itself goes away.
    TemporaryFolder temporary;
    RefPointer<Directory> folder;
};

TEST_F(ZokkStorageVolumeTest, CreatingInAnEmptyFileWritesTheNewArchiveImage)
{
    WriteNative(temporary.Native("new.zok"), "");
    // Without the create flag an empty file is no archive. The refused mount must also leave the
    // file empty, which the check on its bytes confirms.
    EXPECT_FALSE(ZokkStorageFactory::Mount(folder.Get(), String("new.zok"), false));
    EXPECT_FALSE(folder->DirectoryExists(String("new"), nullptr));
    EXPECT_EQ(Bytes("new.zok"), "");

    RefPointer<Directory> archive = ZokkStorageFactory::Mount(folder.Get(), String("new.zok"), true);
    ASSERT_TRUE(archive);
    // The smallest complete archive: a root container holding the information chunk (1, 2), an
    // empty directory chunk (1, 3) and the tree chunk (1, 5). The damaged images further down are
    // variations of this layout.
    const std::string expected = Archive(Container(1, 1,
                                                   DataChunk(1, 2, BigEndian(1, 2) + BigEndian(0, 4)) +
                                                       Container(1, 3, "") + DataChunk(1, 5, EmptyTree())));
    // Pins the size of the empty image, which the size sum in the next test starts from. It is
    // fatal because comparing the file with a wrongly built image would tell nothing.
    ASSERT_EQ(expected.size(), 124u);
    EXPECT_EQ(Bytes("new.zok"), expected);
    EXPECT_EQ(archive->GetName(), String("new"));
    EXPECT_TRUE(archive->IsEmpty());
}

TEST_F(ZokkStorageVolumeTest, AWriteGrowsTheFileItsEntryAndEveryEnclosingChunk)
{
    RefPointer<Directory> archive = ZokkStorageFactory::Mount(folder.Get(), String("w.zok"), true);
    ASSERT_TRUE(archive);
    RefPointer<File> file = archive->OpenFile(String("a"), ReadWrite, true, nullptr);
    ASSERT_TRUE(file);
    // Creating a file stores an empty chunk and a record of size 0 at once, while the handle is
    // still open and before any byte is written.
    EXPECT_EQ(Bytes("w.zok"), VolumeArchive(DataChunk(1, 4, ""), 1, FileRecord(u"a", 0)));

    u64 done = 0;
    ASSERT_TRUE(file->Write(10, "0123456789", &done));
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(file->GetSize(), 10u);
    EXPECT_EQ(Bytes("w.zok"), VolumeArchive(DataChunk(1, 4, "0123456789"), 1, FileRecord(u"a", 10)));
    // 124 bytes for the empty archive, 20 for the header of the new chunk, 10 for its data and 42
    // for the record of a file with a one-letter name: 196 in all.
    EXPECT_EQ(Bytes("w.zok").size(), 124u + 20 + 10 + 42);

    // The end of the file is the last valid position: with 10 bytes, 10 is accepted and 11
    // refused, so a seek cannot open a gap.
    EXPECT_TRUE(file->Seek(10));
    EXPECT_FALSE(file->Seek(11));
    ASSERT_TRUE(file->SetSize(4));
    // The position stood at 10 and is pulled back to the new end when the file shrinks to 4.
    EXPECT_EQ(file->GetPosition(), 4u);
    ASSERT_TRUE(file->SetSize(6));
    // Growing from 4 to 6 fills with zeros and does not bring back the old "45". The length is
    // passed explicitly because a plain literal would end at the first zero byte.
    EXPECT_EQ(ReadAll(file.Get()), std::string("0123\0\0", 6));
}

TEST_F(ZokkStorageVolumeTest, ARequestForDbMountsDbZokUnderBothNames)
{
    MakeArchive("db.zok", {{"info.xml", "<info/>"}});
    RefPointer<Directory> db = folder->OpenDirectory(String("db"), false);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->GetName(), String("db"));
    // Compares pointers, so this asks for the same mounted object and not merely an equal one. Two
    // objects over one archive file could each change it without the other knowing.
    EXPECT_EQ(folder->OpenDirectory(String("DB.ZOK"), false), db);
    // The create flag has no effect on an archive that is already mounted: the existing directory
    // comes back with its contents.
    EXPECT_EQ(ZokkStorageFactory::Mount(folder.Get(), String("db.zok"), true), db);
    EXPECT_TRUE(folder->DirectoryExists(String("db.zok"), nullptr));
    EXPECT_TRUE(folder->FileExists(String("db.zok")));

    String fullPath = temporary.ProgramPath("db/info.xml");
    RefPointer<File> info = ZokRoot()->OpenFile(fullPath, ReadSharedZokkStorageVolume, false, nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(ReadAll(info.Get()), "<info/>");
    // The full name is built from the path that was asked for, so it says "db" and not "db.zok".
    EXPECT_EQ(info->GetName(true), fullPath);

    // Once let go, the archive leaves the cache and mounts again on demand.
    info = nullptr;
    db = nullptr;
    // Both names are checked because the archive was reached under both; a leftover under either
    // would keep a directory that nobody holds.
    EXPECT_FALSE(IsCachedChild(folder.Get(), "db"));
    EXPECT_FALSE(IsCachedChild(folder.Get(), "db.zok"));
    EXPECT_TRUE(folder->FileExists(String("db.zok/INFO.XML")));
}

TEST_F(ZokkStorageVolumeTest, AnArchiveIsReadOnlyUntilSomethingIsWritten)
{
    MakeArchive("lazy.zok", {{"a", "abc"}});
    RefPointer<Directory> archive = folder->OpenDirectory(String("lazy"), false);
    ZokkFile* zokk = ArchiveOf(archive.Get());
    ASSERT_TRUE(zokk);
    // IsWritable tells whether the archive could be written, not how its file is open now. The
    // mode check that follows shows that the file is still open for reading only.
    EXPECT_TRUE(zokk->IsWritable());
    EXPECT_EQ(zokk->GetFile()->GetMode() & ModeWrite, 0);
    Attributes attributes = 0;
    ASSERT_TRUE(archive->GetElementAttributes(String("a"), attributes));
    EXPECT_NE(attributes & AttributeWritable, 0);

    RefPointer<File> a = archive->OpenFile(String("a"), ReadWrite, false, nullptr);
    ASSERT_TRUE(a);
    // Opening an entry for writing is not yet a write. The archive's file changes mode at the
    // first WriteAt, here 2 bytes at offset 3, which turns "abc" into "abcde".
    EXPECT_EQ(zokk->GetFile()->GetMode() & ModeWrite, 0);
    ASSERT_TRUE(a->WriteAt(3, 2, "de", nullptr));
    EXPECT_NE(zokk->GetFile()->GetMode() & ModeWrite, 0);
    EXPECT_EQ(ReadAll(a.Get()), "abcde");
}

TEST_F(ZokkStorageVolumeTest, AnArchiveInTheMemoryVolumeIsReopenedForWriting)
{
    MemoryFolder memory;
    {
        // The inner scope lets the new archive go, so the OpenDirectory after it has to mount the
        // stored bytes and the first write has to reopen the file in the memory volume.
        RefPointer<Directory> archive = ZokkStorageFactory::Mount(memory.Get(), String("m.zok"), true);
        ASSERT_TRUE(archive);
    }
    RefPointer<Directory> archive = memory->OpenDirectory(String("m"), false);
    ASSERT_TRUE(archive);
    RefPointer<File> file = archive->OpenFile(String("x"), ReadWrite, true, nullptr);
    ASSERT_TRUE(file);
    ASSERT_TRUE(WriteAll(file.Get(), "memory"));
    // File and archive are both released, so the last read mounts the archive again and sees what
    // was stored, not what the old objects still held.
    file = nullptr;
    archive = nullptr;
    RefPointer<File> again =
        ZokRoot()->OpenFile(memory.ProgramPath() += "/m/x", ReadSharedZokkStorageVolume, false, nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(ReadAll(again.Get()), "memory");
}

TEST_F(ZokkStorageVolumeTest, AnArchiveThatCannotBeWrittenMountsReadOnly)
{
    MakeArchive("ro.zok", {{"a", "abc"}});
    // Asked while the file is still writable, so the mount after chmod has to notice the changed
    // mode even though the folder has already looked at the file once.
    ASSERT_TRUE(folder->Exists(String("ro.zok")));
    ASSERT_EQ(chmod(temporary.Native("ro.zok").c_str(), 0444), 0);
    const std::string before = Bytes("ro.zok");

    RefPointer<Directory> archive = folder->OpenDirectory(String("ro"), false);
    ASSERT_TRUE(archive);
    EXPECT_FALSE(ArchiveOf(archive.Get())->IsWritable());
    Attributes attributes = 0;
    ASSERT_TRUE(archive->GetElementAttributes(String("a"), attributes));
    // The mask covers both bits, so zero means that the entry is neither writable nor removable.
    // The archive directory and the listing must report the same restriction.
    EXPECT_EQ(attributes & (AttributeWritable | AttributeRemovable), 0);
    EXPECT_EQ(archive->GetAttributes() & (AttributeWritable | AttributeRemovable), 0);
    BasicSet<Descriptor> listing;
    archive->List(String("*"), listing);
    ASSERT_EQ(listing.GetSize(), 1u);
    EXPECT_EQ(listing.begin()->attributes & AttributeWritable, 0);

    // Each way of changing the archive is tried in turn: opening for writing, creating a file or
    // folder, forced removal, attributes and times. The final byte comparison catches a call that
    // reports failure after changing something.
    EXPECT_FALSE(archive->OpenFile(String("a"), ReadWrite, false, nullptr));
    EXPECT_FALSE(archive->OpenFile(String("b"), ReadWrite, true, nullptr));
    EXPECT_FALSE(archive->OpenDirectory(String("sub"), true));
    EXPECT_FALSE(archive->Remove(String("a"), true));
    EXPECT_FALSE(archive->SetElementAttributes(String("a"), AttributeReadable));
    Times times;
    times.creationTime = 5;
    EXPECT_FALSE(archive->SetElementTimes(String("a"), times));
    Times unchanged;
    ASSERT_TRUE(archive->GetElementTimes(String("a"), unchanged));
    EXPECT_EQ(unchanged.creationTime, 0u);

    RefPointer<File> a = archive->OpenFile(String("a"), ReadSharedZokkStorageVolume, false, nullptr);
    ASSERT_TRUE(a);
    EXPECT_EQ(ReadAll(a.Get()), "abc");
    EXPECT_EQ(Bytes("ro.zok"), before);
}

TEST_F(ZokkStorageVolumeTest, OpenModesFollowTheSharingRules)
{
    MakeArchive("s.zok", {{"f", "x"}});
    RefPointer<Directory> archive = folder->OpenDirectory(String("s"), false);
    ASSERT_TRUE(archive);
    auto open = [&](OpenMode mode) { return archive->OpenFile(String("f"), mode, false, nullptr); };

    // Two handles go together when each one shares what the other does, in both directions. A
    // shared reader followed by plain ModeRead is refused although the first shares reading,
    // because the newcomer does not share the reading already under way. A reader sharing writes
    // and a writer sharing reads satisfy each other.
    const struct
    {
        OpenMode held;
        OpenMode next;
        bool allowed;
    } cases[] = {
        {ReadSharedZokkStorageVolume, ReadSharedZokkStorageVolume, true},
        {ModeRead, ModeRead, false},
        {ModeRead, ReadSharedZokkStorageVolume, false},
        {ReadSharedZokkStorageVolume, ModeRead, false},
        {ReadSharedZokkStorageVolume, ModeWrite | ModeShareRead, false},
        {ReadSharedZokkStorageVolume | ModeShareWrite, ModeWrite | ModeShareRead, true},
        {ModeWrite, ModeWrite | ModeShareWrite, false},
        {ModeWrite | ModeShareWrite | ModeShareRead, ModeWrite | ModeShareWrite | ModeShareRead, true},
        {ModeWrite | ModeShareRead, ReadSharedZokkStorageVolume, false},
        {ModeWrite | ModeShareRead | ModeShareWrite, ReadSharedZokkStorageVolume | ModeShareWrite, true},
    };
    for (const auto& test : cases)
    {
        // Held for one pass of the loop only, so the handles of one case cannot affect the next.
        // The second handle is a temporary and ends with its own check.
        RefPointer<File> held = open(test.held);
        ASSERT_TRUE(held) << int(test.held);
        EXPECT_EQ(static_cast<bool>(open(test.next)), test.allowed)
            << int(test.held) << " then " << int(test.next);
    }

    // A file with an open handle is not removed, even by force.
    RefPointer<File> held = open(ReadSharedZokkStorageVolume);
    EXPECT_FALSE(archive->Remove(String("f"), true));
    held = nullptr;
    EXPECT_TRUE(archive->Remove(String("F"), false));
    EXPECT_FALSE(archive->FileExists(String("f")));
}

TEST_F(ZokkStorageVolumeTest, EntriesKeepArchiveOrderAndIgnoreCase)
{
    MakeArchive("o.zok", {{"b", "2"}, {"a", "1"}});
    RefPointer<Directory> archive = folder->OpenDirectory(String("o"), false);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(archive->OpenDirectory(String("Sub"), true));
    RefPointer<File> c = archive->OpenFile(String("c"), ReadWrite, true, nullptr);
    ASSERT_TRUE(c);
    c = nullptr;
    // Passes when the open succeeds. The create flag is off, so "C" has to match the entry made as
    // "c".
    EXPECT_FALSE(archive->OpenFile(String("C"), ReadWrite, false, nullptr).IsNull() == true);
    // Differs from the existing "Sub" only in case, so it counts as a duplicate. The next two
    // calls show that a name containing a slash or leading upwards is refused as well.
    EXPECT_FALSE(archive->CreateElementDirectory(String("SUB")));
    EXPECT_FALSE(archive->CreateElementDirectory(String("x/y")));
    EXPECT_FALSE(archive->OpenFile(String(".."), ReadWrite, true, nullptr));

    std::string visited;
    archive->BeginIteration();
    // The iteration stops at files only: Sub was created before c, yet the result is "bac", in the
    // order of creation and not of the alphabet.
    for (; !archive->IsAtEnd(); archive->NextFile())
    {
        RefPointer<File> file = archive->OpenCurrentFile(ReadSharedZokkStorageVolume, nullptr);
        ASSERT_TRUE(file);
        visited += file->GetName().ToUTF8().GetData();
    }
    archive->EndIteration();
    EXPECT_EQ(visited, "bac");

    EXPECT_TRUE(archive->Remove(String("sub"), false));
    EXPECT_FALSE(archive->DirectoryExists(String("sub"), nullptr));
}

TEST_F(ZokkStorageVolumeTest, NamesAndFoldersStayFoundAcrossChanges)
{
    MakeArchive("n.zok", {{"a", "1"}, {"b", "22"}, {"c", "333"}});
    RefPointer<Directory> archive = folder->OpenDirectory(String("n"), false);
    ASSERT_TRUE(archive);
    auto read = [&archive](const char* path) {
        RefPointer<File> file = archive->OpenFile(String(path), ReadSharedZokkStorageVolume, false, nullptr);
        return file ? ReadAll(file.Get()) : std::string("<none>");
    };
    auto write = [&archive](const char* path, const std::string& bytes) {
        RefPointer<File> file = archive->OpenFile(String(path), ReadWrite, true, nullptr);
        return file && WriteAll(file.Get(), bytes);
    };

    // Removing the first of three entries changes the places of those behind it, so b and c are
    // read back to show that each name still leads to its own bytes.
    ASSERT_TRUE(archive->Remove(String("A"), false));
    EXPECT_EQ(read("C"), "333");
    EXPECT_EQ(read("b"), "22");
    EXPECT_EQ(read("a"), "<none>");

    // A folder let go between changes through its path stays in step with them.
    ASSERT_TRUE(archive->OpenDirectory(String("sub"), true));
    ASSERT_TRUE(write("sub/x", "x"));
    ASSERT_TRUE(write("sub/y", "yy"));
    // b was stored ahead of c and sub, so growing it from 2 to 23 bytes checks that the entries
    // behind it are still found with their contents intact.
    ASSERT_TRUE(write("b", "grown past its old size"));
    EXPECT_EQ(read("SUB/x"), "x");
    EXPECT_EQ(read("sub/Y"), "yy");
    EXPECT_EQ(read("c"), "333");

    ASSERT_TRUE(archive->Remove(String("sub"), true));
    // A new folder under the old name must start empty; finding sub/x again would mean that
    // something of the removed folder was still in use.
    ASSERT_TRUE(archive->OpenDirectory(String("sub"), true));
    EXPECT_EQ(read("sub/x"), "<none>");
    ASSERT_TRUE(write("sub/z", "z"));
    EXPECT_EQ(read("sub/z"), "z");
}

TEST_F(ZokkStorageVolumeTest, AnArchiveInsideAnArchiveOpensAlongOnePath)
{
    MakeArchive("inner.zok", {{"x.xml", "<x/>"}});
    const std::string inner = Bytes("inner.zok");
    MakeArchive("outer.zok", {{"inner.zok", inner}});

    // Neither part of the path carries the .zok ending, so both archives are found by their bare
    // names, the inner one also in a different case. The full name then keeps the spelling of the
    // request.
    RefPointer<File> x =
        folder->OpenFile(String("outer/Inner/x.xml"), ReadSharedZokkStorageVolume, false, nullptr);
    ASSERT_TRUE(x);
    EXPECT_EQ(ReadAll(x.Get()), "<x/>");
    EXPECT_EQ(x->GetName(true), temporary.ProgramPath("outer/Inner/x.xml"));

    // Writing into the inner archive rewrites it inside the outer one.
    RefPointer<File> y = folder->OpenFile(String("outer.zok/inner.zok/y"), ReadWrite, true, nullptr);
    ASSERT_TRUE(y);
    ASSERT_TRUE(WriteAll(y.Get(), "why"));
    x = nullptr;
    y = nullptr;
    RefPointer<Directory> reopened = folder->OpenDirectory(String("outer/inner"), false);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->FileExists(String("y")));
    // Mounted read-only, the inner archive still shares reading its file.
    RefPointer<File> file =
        folder->OpenFile(String("outer/inner.zok"), ReadSharedZokkStorageVolume, false, nullptr);
    ASSERT_TRUE(file);
    // The inner archive grew by one chunk header (20), the 3 bytes of "why" and a one-letter
    // record (42), 65 bytes in all, and the outer entry reports the new size.
    EXPECT_EQ(file->GetSize(), inner.size() + 20 + 3 + 42);
}

// An archive whose content does not hold together mounts as nothing, or
// refuses the entry that is damaged; nothing crashes or hangs.
TEST_F(ZokkStorageVolumeTest, DamagedArchivesAreRefused)
{
    // A well-formed data chunk of 3 bytes with its matching record. The cases below combine these
    // with one broken part, so each failure has a single cause.
    const std::string good = DataChunk(1, 4, "abc");
    const std::string goodRecord = FileRecord(u"a", 3);
    // Archives that must not mount at all, each with a piece of the message expected in the trace.
    // A chunk's size counts its own 20-byte header, so a size of 5 is impossible, as is a size of
    // 400 with only two bytes behind the header.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* reason;
    } unmountable[] = {
        {"not an archive", "plain text, not an archive at all", "no ZOK archive"},
        {"no content", FileHeader(18), "no root chunk"},
        {"a chunk size below its header", Archive(ChunkHeaderBytes(1, 1, 5, 0) + std::string(30, 'x')),
         "the archive's chunk list is damaged"},
        {"a chunk header cut short", Archive(std::string(10, '\0')), "the archive's chunk list is damaged"},
        {"a damaged list in the root chunk", Archive(Container(1, 1, ChunkHeaderBytes(1, 2, 400, 1) + "ab")),
         "the root chunk's chunk list is damaged"},
        {"a bad name", VolumeArchive(good, 1, FileRecord(u"..", 3)),
         "name is empty or leads out of its folder"},
        {"a name with a slash", VolumeArchive(good, 1, FileRecord(u"../../etc", 3)),
         "leads out of its folder"},
        {"a cut record", VolumeArchive(good, 1, goodRecord.substr(0, 14)), "a record is cut short"},
        {"information version 2",
         Archive(Container(1, 1,
                           DataChunk(1, 2, BigEndian(2, 2) + BigEndian(0, 4)) + Container(1, 3, "") +
                               DataChunk(1, 5, EmptyTree()))),
         "another version"},
        {"short information",
         Archive(Container(
             1, 1, DataChunk(1, 2, BigEndian(1, 2)) + Container(1, 3, "") + DataChunk(1, 5, EmptyTree()))),
         "information chunk is damaged"},
        {"no tree",
         Archive(Container(1, 1, DataChunk(1, 2, BigEndian(1, 2) + BigEndian(0, 4)) + Container(1, 3, ""))),
         "tree chunk is missing"},
        {"a root chunk that is data", Archive(DataChunk(1, 1, std::string(30, '\0'))), "holds data"},
    };
    for (const auto& test : unmountable)
    {
        // The same file name serves every case, so a refused mount must not leave anything in the
        // cache that would answer for the next content.
        WriteNative(temporary.Native("bad.zok"), test.bytes);
        {
            Testing::TraceLines trace;
            EXPECT_FALSE(folder->OpenDirectory(String("bad"), false)) << test.what;
            const std::vector<std::string> lines = trace.Lines();
            // Exactly one line is wanted, naming the archive and the reason. The lines are read
            // before the FileExists call below tries the archive again, so they come from a single
            // attempt.
            ASSERT_EQ(lines.size(), 1u) << test.what << ": " << trace.Text();
            EXPECT_NE(lines[0].find("bad.zok\": "), std::string::npos) << test.what << ": " << lines[0];
            EXPECT_NE(lines[0].find(test.reason), std::string::npos) << test.what << ": " << lines[0];
        }
        EXPECT_FALSE(folder->FileExists(String("bad.zok/a"))) << test.what;
    }

    // Creating over a damaged chunk list would leave its bytes in front of the new archive.
    const std::string damaged = Archive(ChunkHeaderBytes(1, 1, 5, 0) + std::string(30, 'x'));
    WriteNative(temporary.Native("bad.zok"), damaged);
    // Unlike the empty file in the first test, a file with content is not replaced even with the
    // create flag set: the mount fails and the bytes stay as they were.
    EXPECT_FALSE(ZokkStorageFactory::Mount(folder.Get(), String("bad.zok"), true));
    EXPECT_EQ(Bytes("bad.zok"), damaged);

    // Here the tree itself can be read, so the archive mounts and only opening the entry fails.
    // The faults lie between record and chunk: a record of size 1 over a chunk of 3 bytes is
    // refused just like one that claims 1 << 30.
    const struct
    {
        const char* what;
        std::string bytes;
    } unreadable[] = {
        {"a file entry over a directory chunk", VolumeArchive(Container(1, 3, ""), 1, FileRecord(u"a", 0))},
        {"a size larger than the chunk", VolumeArchive(good, 1, FileRecord(u"a", 1u << 30))},
        {"a size smaller than the chunk", VolumeArchive(good, 1, FileRecord(u"a", 1))},
        {"an entry without a chunk", VolumeArchive("", 1, goodRecord)},
        {"a chunk size past its directory",
         VolumeArchive(ChunkHeaderBytes(1, 4, 400, 1) + "abc", 1, goodRecord)},
        {"a chunk size below its header", VolumeArchive(ChunkHeaderBytes(1, 4, 3, 1) + "abc", 1, goodRecord)},
    };
    for (const auto& test : unreadable)
    {
        WriteNative(temporary.Native("entry.zok"), test.bytes);
        RefPointer<Directory> archive = folder->OpenDirectory(String("entry"), false);
        ASSERT_TRUE(archive) << test.what;
        EXPECT_FALSE(archive->OpenFile(String("a"), ReadSharedZokkStorageVolume, false, nullptr))
            << test.what;
    }

    // The reverse of the first case above: a directory record that leads to a data chunk. The
    // mismatch shows up when the folder is opened, not at the mount.
    WriteNative(temporary.Native("dir.zok"), VolumeArchive(good, 1, DirectoryRecord(u"a", 0, "")));
    RefPointer<Directory> archive = folder->OpenDirectory(String("dir"), false);
    ASSERT_TRUE(archive);
    EXPECT_FALSE(archive->OpenDirectory(String("a"), false));
}

} // namespace
} // namespace VARO
