/*
 * Feeds damaged and hostile zip archives to the zip storage and checks what is refused, how much
 * memory that takes and what the trace says. StoredArchive builds an archive byte by byte, a test
 * may then patch it at offsets counted from the record layout, and Opens or ReadBack writes it to
 * bad.zip and opens it through the root. Damage to the directory or the names refuses the whole
 * archive, while damage inside one member fails only that member.
 */
#include "Base/TraceHook.h"
#include "Storage/Zip/ZipCrc32.h"
#include "Storage/Zip/ZipFileHeader.h"
#include "ZipTestSupport.h"

namespace VARO {
namespace {

using namespace ZipTest;

// Appends the low byte first, as zip stores numbers: 0x0102 becomes 02 01.
void Put16(std::string& bytes, u16 value)
{
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

// Low half first, so 0x04034B50 comes out as 50 4B 03 04, the letters PK and then 3 and 4.
void Put32(std::string& bytes, u32 value)
{
    Put16(bytes, static_cast<u16>(value));
    Put16(bytes, static_cast<u16>(value >> 16));
}

// Overwrites four bytes in place, low byte first, and needs at + 4 to stay within the string.
void Set32(std::string& bytes, size_t at, u32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

struct Member
{
    std::string name;
    std::string data;
    // For a deflated member: its method 8 bytes, and the size and CRC-32 it claims.
    bool deflated = false;
    u32 claimedSize = 0;
    u32 claimedCrc = 0;
};

// An archive made byte by byte, independent of the code under test. Members
// are stored unless they say they are deflated.
std::string StoredArchive(const std::vector<Member>& members)
{
    std::string local;
    std::string central;
    for (const Member& member : members)
    {
        const u32 crc =
            member.deflated ? member.claimedCrc : ZipCrc32::Compute(member.data.data(), member.data.size());
        const u32 size = member.deflated ? member.claimedSize : static_cast<u32>(member.data.size());
        const u16 method = member.deflated ? 8 : 0;
        // Taken before the header is added, so it points at the header's first byte for the
        // central record.
        const u32 offset = static_cast<u32>(local.size());
        // The fixed part of the local header is 30 bytes; name and data follow it directly.
        Put32(local, 0x04034B50);
        Put16(local, 20);
        Put16(local, 0);
        Put16(local, method);
        Put32(local, 0);
        Put32(local, crc);
        Put32(local, static_cast<u32>(member.data.size()));
        Put32(local, size);
        Put16(local, static_cast<u16>(member.name.size()));
        Put16(local, 0);
        local += member.name + member.data;

        // The fixed part here is 46 bytes, with the sizes at offsets 20 and 24, the name length at
        // 28 and the local header offset at 42.
        Put32(central, 0x02014B50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, method);
        Put32(central, 0);
        Put32(central, crc);
        Put32(central, static_cast<u32>(member.data.size()));
        Put32(central, size);
        Put16(central, static_cast<u16>(member.name.size()));
        Put32(central, 0);
        Put32(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += member.name;
    }
    std::string archive = local + central;
    // The end record is 22 bytes without a comment; the directory size stands 10 bytes before its
    // end.
    Put32(archive, 0x06054B50);
    Put32(archive, 0);
    Put16(archive, static_cast<u16>(members.size()));
    Put16(archive, static_cast<u16>(members.size()));
    Put32(archive, static_cast<u32>(central.size()));
    Put32(archive, static_cast<u32>(local.size()));
    Put16(archive, 0);
    return archive;
}

class ZipBadInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = ZipRoot();
        ASSERT_TRUE(temporary.Open());
    }

    // Whether the bytes open as an archive; they must come out unchanged either way.
    bool Opens(const std::string& bytes)
    {
        WriteNative(temporary.Native("bad.zip"), bytes);
        // The directory is a temporary, so the archive is closed again before its bytes are
        // compared.
        const bool opened = static_cast<bool>(root->OpenDirectory(temporary.ProgramPath("bad.zip"), false));
        EXPECT_EQ(ReadNative(temporary.Native("bad.zip")), bytes);
        return opened;
    }

    std::string ReadBack(const std::string& bytes, const char* member)
    {
        WriteNative(temporary.Native("bad.zip"), bytes);
        RefPointer<Directory> archive = root->OpenDirectory(temporary.ProgramPath("bad.zip"), false);
        if (!archive)
            return "<no archive>";
        return ReadMember(archive.Get(), member);
    }

    TemporaryFolder temporary;
    RefPointer<Directory> root;
};

TEST_F(ZipBadInputTest, TheHandMadeArchiveIsSound)
{
    const std::string good = StoredArchive({{"a.txt", "hello"}, {"d/b.txt", "world"}});
    // If this fails, refusals in the other tests prove little, since they patch archives from the
    // same builder.
    EXPECT_TRUE(Opens(good));
    EXPECT_EQ(ReadBack(good, "d/b.txt"), "world");
}

TEST_F(ZipBadInputTest, HostileNamesRefuseTheArchive)
{
    // Each bad name sits beside a harmless member, so one such name is enough to refuse the whole
    // archive.
    for (const char* name :
         {"../evil.txt", "a/../../evil.txt", "/etc/evil", "a//b.txt", "./a.txt", "a\\..\\b"})
        EXPECT_FALSE(Opens(StoredArchive({{"fine.txt", "x"}, {name, "evil"}}))) << name;
}

TEST_F(ZipBadInputTest, DamagedRecordsRefuseTheArchive)
{
    const std::string good = StoredArchive({{"a.txt", "hello"}});
    // A 30-byte header, the 5-byte name a.txt and the 5 bytes of hello put the central directory
    // at 40, and the end record at 40 + 46 + 5 = 91.
    const size_t central = 30 + 5 + 5;
    const size_t end = central + 46 + 5;

    std::string tooLarge = good;
    Set32(tooLarge, central + 20, 0x7FFFFFFF);
    Set32(tooLarge, central + 24, 0x7FFFFFFF);
    EXPECT_FALSE(Opens(tooLarge)) << "sizes beyond the archive";

    std::string farOffset = good;
    Set32(farOffset, central + 42, 0xFFFFFF00);
    EXPECT_FALSE(Opens(farOffset)) << "a local header beyond the archive";

    std::string longName = good;
    // Turns the name length from 5 into 255, far past the 51-byte record.
    longName[central + 28] = static_cast<char>(0xFF);
    EXPECT_FALSE(Opens(longName)) << "a name running past the central directory";

    std::string truncated = good.substr(0, central + 20) + good.substr(end);
    // The directory is cut to 20 bytes and the end record told so, which leaves the short record
    // as the thing to notice.
    Set32(truncated, truncated.size() - 10, 20);
    EXPECT_FALSE(Opens(truncated)) << "a truncated central directory";
    EXPECT_FALSE(Opens(good.substr(0, good.size() - 10))) << "a truncated end record";
    EXPECT_FALSE(Opens("PK\x05\x06")) << "too short";

    std::string overlapping = StoredArchive({{"a.txt", "hello"}, {"b.txt", "world"}});
    // Steps back over the end record (22) and the second central record (46 + 5 = 51), then
    // forward to its offset field; 0 makes b.txt share the header of a.txt.
    Set32(overlapping, overlapping.size() - 22 - 51 + 42, 0);
    EXPECT_FALSE(Opens(overlapping)) << "two members on the same bytes";
}

TEST_F(ZipBadInputTest, DamagedMembersFailToOpenWhileTheRestStaysUsable)
{
    const std::string good = StoredArchive({{"a.txt", "hello"}, {"b.txt", "world"}});

    std::string wrongData = good;
    // Offset 35 is the first data byte: hello becomes jello while both headers keep the old
    // CRC-32.
    wrongData[30 + 5] = 'j';
    EXPECT_EQ(ReadBack(wrongData, "a.txt"), "<open failed>") << "a wrong CRC-32";
    EXPECT_EQ(ReadBack(wrongData, "b.txt"), "world");

    std::string wrongLocal = good;
    // Method 8 in the local header only; the central record still says 0.
    wrongLocal[8] = 8;
    EXPECT_EQ(ReadBack(wrongLocal, "a.txt"), "<open failed>") << "local header disagrees";

    std::string encrypted = good;
    encrypted[6] = 1;
    encrypted[40 + 8] = 1;
    EXPECT_EQ(ReadBack(encrypted, "a.txt"), "<open failed>") << "encrypted";

    std::string unknownMethod = good;
    unknownMethod[8] = 12;
    unknownMethod[40 + 10] = 12;
    EXPECT_EQ(ReadBack(unknownMethod, "a.txt"), "<open failed>") << "bzip2";

    // A deflated member that claims a huge size is refused before anything is allocated.
    std::string bomb = good;
    for (size_t at : {size_t(8), size_t(40 + 10)})
        bomb[at] = 8;
    Set32(bomb, 22, 0xFFFFFF00);
    Set32(bomb, 40 + 24, 0xFFFFFF00);
    EXPECT_EQ(ReadBack(bomb, "a.txt"), "<open failed>");

    std::string notDeflate = good;
    for (size_t at : {size_t(8), size_t(40 + 10)})
        notDeflate[at] = 8;
    EXPECT_EQ(ReadBack(notDeflate, "a.txt"), "<open failed>") << "bytes that do not inflate";
    EXPECT_EQ(ReadBack(notDeflate, "b.txt"), "world");
}

TEST_F(ZipBadInputTest, AMemberClaimingFarMoreThanItsStreamHoldsGetsNoMemoryForIt)
{
    // A deflate stream of five bytes ("hello" in one stored block), padded to
    // 64 KiB, in a member that claims 64 MiB: within deflate's largest ratio.
    std::string stream("\x01\x05\x00\xFA\xFFhello", 10);
    // The claim is then 64 MiB from 64 KiB, a ratio of 1024 to 1, so a check of the ratio alone
    // lets it pass.
    stream.resize(65536, '\0');
    Member hostile{"big.txt", stream, true, 64u << 20, 0};
    const std::string archive = StoredArchive({hostile, {"fine.txt", "fine"}});

    ZipFileHeader::ResetPeakBlockBytes();
    EXPECT_EQ(ReadBack(archive, "big.txt"), "<open failed>");
    // Memory has to grow with the bytes that really come out, not with the claimed size.
    EXPECT_LT(ZipFileHeader::GetPeakBlockBytes(), 1u << 20);
    EXPECT_EQ(ReadBack(archive, "fine.txt"), "fine");
}

TEST_F(ZipBadInputTest, RefusalsSayWhyInTheTrace)
{
    // The flags outlive this test, so they are put back at the end for the tests that follow.
    const u32 savedFlags = GetTraceFlags();
    SetTraceFlags(kTraceKeepLines);
    const std::string good = StoredArchive({{"a.txt", "hello"}});
    std::string wrongData = good;
    wrongData[30 + 5] = 'j';
    std::string hostileName = StoredArchive({{"../evil.txt", "evil"}});
    const struct
    {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"just some text, no archive", "no end record"},
        {good.substr(0, good.size() - 10), "the end record is damaged"},
        {hostileName, "a member name leads outside the archive"},
        {wrongData, "a member's data does not match its CRC-32"},
    };
    for (const auto& example : cases)
    {
        GetTraceLog().Clear();
        ReadBack(example.bytes, "a.txt");
        const std::string log = GetTraceLog().ToAString().GetData();
        EXPECT_NE(log.find("ZipStorageVolume: Could not read"), std::string::npos) << log;
        EXPECT_NE(log.find("bad.zip"), std::string::npos) << log;
        EXPECT_NE(log.find(example.reason), std::string::npos) << log;
    }
    SetTraceFlags(savedFlags);
}

TEST_F(ZipBadInputTest, ADamagedMemberCanBeReplaced)
{
    std::string wrongData = StoredArchive({{"a.txt", "hello"}});
    wrongData[30 + 5] = 'j';
    WriteNative(temporary.Native("bad.zip"), wrongData);
    RefPointer<Directory> archive = root->OpenDirectory(temporary.ProgramPath("bad.zip"), false);
    ASSERT_TRUE(archive);
    // Without a new size the old bytes would have to be kept, and they fail their CRC-32.
    EXPECT_FALSE(archive->OpenFile(String("a.txt"), ModeRead | ModeWrite, false, nullptr));
    // Emptying it on opening needs none of its damaged bytes.
    const u64 empty = 0;
    {
        RefPointer<File> file = archive->OpenFile(String("a.txt"), ModeWrite, false, &empty);
        ASSERT_TRUE(file);
        ASSERT_TRUE(WriteAll(file.Get(), "fresh"));
    }
    EXPECT_EQ(ReadMember(archive.Get(), "a.txt"), "fresh");
}

} // namespace
} // namespace VARO
