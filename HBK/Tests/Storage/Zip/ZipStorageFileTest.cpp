/*
 * Exercises file handles on archive members: reading, seeking, growing, sharing, and writes that
 * fail. SetUp opens an empty a.zip as a writable archive, and the tests open members through that
 * one directory handle. Changes to a member reach a.zip at the latest when its last writing handle
 * is released, so tests assign nullptr to a handle before they look at the result. Where the data
 * must come from the file, the archive handle is dropped and opened again.
 */
#include "Storage/Zip/ZipStorageFile.h"

#include "Storage/Zip/ZipFileHeader.h"
#include "ZipTestSupport.h"

#include <csignal>
#include <sys/resource.h>

namespace VARO {
namespace {

using namespace ZipTest;

class ZipStorageFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = ZipRoot();
        ASSERT_TRUE(temporary.Open());
        WriteNative(temporary.Native("a.zip"), "");
        archive = root->OpenDirectory(temporary.ProgramPath("a.zip"), false);
        ASSERT_TRUE(archive);
    }

    RefPointer<File> Open(const char* name, OpenMode mode, bool create = false)
    {
        return archive->OpenFile(String(name), mode, create, nullptr);
    }

    // Destroyed last, as members go in reverse order, so the directory handles are gone before the
    // folder is.
    TemporaryFolder temporary;
    RefPointer<Directory> root;
    RefPointer<Directory> archive;
};

TEST_F(ZipStorageFileTest, ReadsAndSeeksWithinTheMemberOnly)
{
    ASSERT_TRUE(WriteMember(archive.Get(), "m.txt", "0123456789"));
    RefPointer<File> file = Open("m.txt", ModeRead);
    ASSERT_TRUE(file);
    char buffer[16];
    // Not a count these reads could give, so the check for 0 below shows that the value was
    // written.
    u64 done = 99;
    // Offset 10 is the end of the 10-byte member: reading nothing there succeeds, reading one byte
    // does not, and offset 11 is refused even for nothing.
    EXPECT_TRUE(file->ReadAt(10, 0, buffer, &done));
    EXPECT_FALSE(file->ReadAt(10, 1, buffer, &done));
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(file->ReadAt(11, 0, buffer, &done));
    EXPECT_FALSE(file->ReadAt(6, 8, buffer, &done)) << "a short read is not a full one";
    // Asked for 8 bytes at 6, the read delivers the 4 that are left, counts them and moves the
    // position to 6 + 4 = 10.
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file->GetPosition(), 10u);
    EXPECT_FALSE(file->Seek(11));
    EXPECT_FALSE(file->WriteAt(0, 1, "x", nullptr)) << "read-only handle";
    EXPECT_FALSE(file->SetSize(3));
}

// A handle that only reads keeps no copy of a deflated member: read whole, the member is
// inflated straight into the reader's buffer; read in pieces, it comes into memory once.
TEST_F(ZipStorageFileTest, AMemberReadWholeIsInflatedStraightIntoTheBuffer)
{
    const std::string text = Repeated("a compressible line of text\n", 40000);
    ASSERT_TRUE(WriteMember(archive.Get(), "big.txt", text));
    // Writing the member may have raised the peak, so it is reset and the starting level taken
    // while no handle is open.
    ZipFileHeader::ResetPeakBlockBytes();
    const u64 heldBefore = ZipFileHeader::GetPeakBlockBytes();
    {
        RefPointer<File> file = Open("big.txt", ModeRead);
        ASSERT_TRUE(file);
        std::string whole(text.size(), '\0');
        ASSERT_TRUE(file->ReadAt(0, whole.size(), whole.data(), nullptr));
        EXPECT_EQ(whole, text);
        // The peak has not moved, so the 1120000 bytes reached the caller's buffer without a
        // second copy of the member.
        EXPECT_EQ(ZipFileHeader::GetPeakBlockBytes(), heldBefore);

        std::string piece(10, '\0');
        // Deflated data cannot be entered in the middle, so ten bytes from the end bring the whole
        // member into memory, and the peak rises by at least its size.
        ASSERT_TRUE(file->ReadAt(text.size() - 10, 10, piece.data(), nullptr));
        EXPECT_EQ(piece, text.substr(text.size() - 10));
        EXPECT_GE(ZipFileHeader::GetPeakBlockBytes(), heldBefore + text.size());
    }
    EXPECT_EQ(ReadMember(archive.Get(), "big.txt"), text);
}

TEST_F(ZipStorageFileTest, BytesAddedByGrowingAreZero)
{
    RefPointer<File> file = Open("m.bin", ModeRead | ModeWrite, true);
    ASSERT_TRUE(file);
    ASSERT_TRUE(WriteAll(file.Get(), "ABCDEFGHIJ"));
    ASSERT_TRUE(file->SetSize(4));
    // Growing from 4 back to 10 must not bring EFGHIJ back from the old buffer; the six added
    // bytes read as zero.
    ASSERT_TRUE(file->SetSize(10));
    EXPECT_EQ(ReadAll(file.Get()), std::string("ABCD") + std::string(6, '\0'));
    ASSERT_TRUE(file->SetSize(30000));
    EXPECT_EQ(ReadAll(file.Get()), std::string("ABCD") + std::string(29996, '\0'));
    EXPECT_FALSE(file->WriteAt(30001, 1, "x", nullptr)) << "no holes";
    // The only writer goes here, so the read below uses a new handle and finds what was written
    // back.
    file = nullptr;
    EXPECT_EQ(ReadMember(archive.Get(), "m.bin"), std::string("ABCD") + std::string(29996, '\0'));
}

TEST_F(ZipStorageFileTest, AttributesAndTimesStayInMemory)
{
    ASSERT_TRUE(WriteMember(archive.Get(), "m.txt", "x"));
    const std::string before = ReadNative(temporary.Native("a.zip"));
    Times times;
    times.modificationTime = 123;
    // Leaves out writable, which is what makes the ModeWrite open below fail.
    EXPECT_TRUE(archive->SetAttributes(String("m.txt"), AttributeReadable));
    ASSERT_TRUE(archive->SetElementTimes(String("m.txt"), times));
    Times read;
    ASSERT_TRUE(archive->GetElementTimes(String("m.txt"), read));
    EXPECT_EQ(read, times);
    EXPECT_FALSE(Open("m.txt", ModeWrite)) << "no longer writable";
    EXPECT_EQ(ReadNative(temporary.Native("a.zip")), before);
    EXPECT_FALSE(archive->SetTimes(times)) << "the archive's top level has no record";
}

// Writes fail once the archive would grow past this many bytes.
class FileSizeLimitZipStorageFile
{
public:
    // The limit counts for the whole process, so keep the object's life short. A write past it
    // also raises SIGXFSZ, which ends the process by default; with the signal ignored, the write
    // returns an error instead. Only the soft limit is lowered, since an unprivileged process
    // could not raise the hard one again.
    explicit FileSizeLimitZipStorageFile(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimitZipStorageFile()
    {
        // The limit goes first, so that no write can meet it once the old handler is back.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

TEST_F(ZipStorageFileTest, AFailedWriteBackIsReportedAndKeptForARetry)
{
    ASSERT_TRUE(WriteMember(archive.Get(), "keep.txt", "kept"));
    const std::string data = RandomBytes(100000, 5);
    const u64 size = ReadNative(temporary.Native("a.zip")).size();
    {
        RefPointer<File> file = Open("big.bin", ModeRead | ModeWrite, true);
        ASSERT_TRUE(file);
        ASSERT_TRUE(WriteAll(file.Get(), data));
        // Random bytes do not compress, so 100000 of them cannot fit into 1000 spare bytes. The
        // limit starts after WriteAll, so what fails is the writing back and not the filling of
        // the member.
        FileSizeLimitZipStorageFile limit(size + 1000);
        auto* member = dynamic_cast<ZipStorageFile*>(file.Get());
        ASSERT_TRUE(member);
        EXPECT_FALSE(member->Flush());
        // Released while the limit still holds, so the write at release fails too and the archive
        // has to keep the data.
        file = nullptr;
        auto* top = dynamic_cast<ZipStorageDirectory*>(archive.Get());
        ASSERT_TRUE(top);
        EXPECT_TRUE(top->HasUnwrittenChanges()) << "the failure at release is not lost";
        EXPECT_FALSE(top->WriteBackUnwrittenChanges());
    }
    // The data is still there, and the retry writes it.
    EXPECT_TRUE(ReadMember(archive.Get(), "big.bin") == data);
    // The end of the block has lifted the limit, so the call that failed above can now succeed.
    auto* top = dynamic_cast<ZipStorageDirectory*>(archive.Get());
    EXPECT_TRUE(top->WriteBackUnwrittenChanges());
    EXPECT_FALSE(top->HasUnwrittenChanges());
    // Letting go before opening again makes the checks rest on the file and not on the handle that
    // held the data.
    archive = nullptr;
    archive = root->OpenDirectory(temporary.ProgramPath("a.zip"), false);
    ASSERT_TRUE(archive);
    EXPECT_TRUE(ReadMember(archive.Get(), "big.bin") == data);
    EXPECT_EQ(ReadMember(archive.Get(), "keep.txt"), "kept");
    if (HasTool("unzip"))
    {
        EXPECT_TRUE(UnzipTest(temporary.Native("a.zip")));
    }
}

TEST_F(ZipStorageFileTest, TheLastWriterWritesBackWhileReadersRemain)
{
    ASSERT_TRUE(WriteMember(archive.Get(), "m.txt", "old"));
    // Both handles need these flags: one that shares only reading would keep the writer out.
    const OpenMode sharing = ModeShareRead | ModeShareWrite;
    RefPointer<File> reader = Open("m.txt", ModeRead | sharing);
    RefPointer<File> writer = Open("m.txt", ModeRead | ModeWrite | sharing);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->WriteAt(0, 3, "new", nullptr));
    writer = nullptr;
    // The reader was opened before the write and still sees it, so it does not hold on to the old
    // content.
    EXPECT_EQ(ReadAll(reader.Get()), "new");
    reader = nullptr;
    archive = nullptr;
    archive = root->OpenDirectory(temporary.ProgramPath("a.zip"), false);
    ASSERT_TRUE(archive);
    EXPECT_EQ(ReadMember(archive.Get(), "m.txt"), "new");
}

} // namespace
} // namespace VARO
