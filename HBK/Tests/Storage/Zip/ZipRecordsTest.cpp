/*
 * Checks the pieces that archive reading and writing rest on, without opening an archive: the
 * checksum, finding and reading the end record, mapping host attributes, and splitting and coding
 * member names. The end record tests write hand-made bytes to a temporary file, reopen it through
 * the storage folder and pass that file to ZipEndRecord. The others call static functions with
 * literal input.
 */
#include "Storage/Zip/ZipCentralRecord.h"
#include "Storage/Zip/ZipCrc32.h"
#include "Storage/Zip/ZipEndRecord.h"
#include "Storage/Zip/ZipMemberName.h"
#include "ZipTestSupport.h"

namespace VARO {
namespace {

using namespace ZipTest;

TEST(ZipCrc32Test, GivesTheStandardCheckValues)
{
    EXPECT_EQ(ZipCrc32::Compute("123456789", 9), 0xCBF43926u);
    // With no input the start value and the final inversion of CRC-32 cancel out, which leaves 0.
    EXPECT_EQ(ZipCrc32::Compute("", 0), 0u);
    // Running over pieces gives the same as over the whole.
    u32 crc = ZipCrc32::Update(ZipCrc32::Start, "1234", 4);
    crc = ZipCrc32::Update(crc, "56789", 5);
    // The running value can be compared with a checksum only after Finish, applied once behind the
    // last piece.
    EXPECT_EQ(ZipCrc32::Finish(crc), 0xCBF43926u);
}

class ZipEndRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZipRoot();
        folder = temporary.Open();
        ASSERT_TRUE(folder);
    }

    // Where the search finds the end record in a file of these bytes, or -1.
    long long FindIn(const std::string& bytes)
    {
        WriteNative(temporary.Native("archive"), bytes);
        RefPointer<File> file = folder->OpenFile(String("archive"), ModeRead, false, nullptr);
        // A value of its own for a file that did not open, so a test expecting -1 cannot pass for
        // the wrong reason.
        if (!file)
            return -2;
        u32 offset = 0;
        return ZipEndRecord::Find(*file, file->GetSize(), offset) ? static_cast<long long>(offset) : -1;
    }

    // The record is 22 bytes: 4 of signature, 16 zeros for disks, counts, size and offset, then
    // the comment length, low byte first. The comment itself is left to the caller, who may append
    // another number of bytes than commentLength says.
    static std::string EndRecord(u16 commentLength)
    {
        std::string record("PK\x05\x06", 4);
        record += std::string(16, '\0');
        record += static_cast<char>(commentLength & 0xFF);
        record += static_cast<char>(commentLength >> 8);
        return record;
    }

    TemporaryFolder temporary;
    RefPointer<Directory> folder;
};

TEST_F(ZipEndRecordTest, IsFoundWithinTheLast65535Bytes)
{
    EXPECT_EQ(FindIn(EndRecord(0)), 0);
    // 22 bytes of record and 65513 of comment make 65535, so the record at offset 0 is just in
    // reach. One more byte of comment puts it out of reach.
    EXPECT_EQ(FindIn(EndRecord(65513) + std::string(65513, 'c')), 0);
    EXPECT_EQ(FindIn(EndRecord(65514) + std::string(65514, 'c')), -1);
    // A signature across the boundary of two search windows.
    EXPECT_EQ(FindIn(std::string(3000, 'x') + EndRecord(0) + std::string(1024 - 20, 'c')), 3000);
    // Of two, the one nearest the end wins.
    EXPECT_EQ(FindIn(EndRecord(0) + EndRecord(0)), 22);
    // Three bytes cannot hold the four-byte signature, so the search has to cope with a file
    // shorter than what it looks for.
    EXPECT_EQ(FindIn("PK\x05"), -1);
}

TEST_F(ZipEndRecordTest, ReadingRefusesInconsistentRecords)
{
    struct Case
    {
        const char* what;
        size_t field;
        u16 value;
        bool accepted;
    };
    // Field offsets within the record: 4 is this disk, 6 the disk where the directory starts, 8
    // the members on this disk (the total at 10 stays 0), 12 the directory size. With the record
    // at offset 0 there is no room for 5 bytes of directory before it.
    const Case cases[] = {
        {"consistent", 4, 0, true},
        {"other disk", 4, 1, false},
        {"directory on another disk", 6, 1, false},
        {"unequal counts", 8, 1, false},
        {"directory size past the record", 12, 5, false},
    };
    for (const Case& c : cases)
    {
        std::string bytes = EndRecord(0);
        // Sets the low byte only, which is enough for values up to 255 because the fields are
        // little-endian.
        bytes[c.field] = static_cast<char>(c.value);
        WriteNative(temporary.Native("archive"), bytes);
        RefPointer<File> file = folder->OpenFile(String("archive"), ModeRead, false, nullptr);
        ASSERT_TRUE(file);
        ZipEndRecord record;
        EXPECT_EQ(record.Read(*file, file->GetSize(), 0), c.accepted) << c.what;
        // One byte further on there is no signature and only 21 bytes remain, so even the
        // consistent case is refused.
        EXPECT_FALSE(record.Read(*file, file->GetSize(), 1)) << c.what;
    }
}

// The high byte of the first argument names the host. 0 is DOS, with its attribute bits in the low
// byte of the second argument; 3 is Unix and 0x13 macOS, with the file mode in the upper 16 bits.
// Mode 0100555 has no write bit, for example, so writable and removable both go, and executable is
// added.
TEST(ZipCentralRecordTest, MapsAttributesByTheHostThatMadeTheMember)
{
    const Attributes all = AttributeReadable | AttributeWritable | AttributeRemovable;
    EXPECT_EQ(ZipCentralRecord::MapAttributes(20, 0, true, false), all);
    // The DOS read-only bit takes away removable as well as writable.
    EXPECT_EQ(ZipCentralRecord::MapAttributes(20, 0x01, true, false), AttributeReadable);
    EXPECT_EQ(ZipCentralRecord::MapAttributes(20, 0x02, true, false), all | AttributeCarried);
    EXPECT_EQ(ZipCentralRecord::MapAttributes(0x031E, 0100644u << 16, true, false), all);
    EXPECT_EQ(ZipCentralRecord::MapAttributes(0x031E, 0100555u << 16, true, false),
              AttributeReadable | AttributeExecutable);
    EXPECT_EQ(ZipCentralRecord::MapAttributes(0x1314, 0040755u << 16, true, true),
              all | AttributeExecutable | AttributeDirectory);
    // Mapped as for DOS: zero means no restriction here, not a mode without permissions.
    EXPECT_EQ(ZipCentralRecord::MapAttributes(0x0A14, 0, true, false), all);
    // Nothing is removable from an archive that cannot be written.
    EXPECT_EQ(ZipCentralRecord::MapAttributes(20, 0, false, false), AttributeReadable | AttributeWritable);
}

TEST(ZipMemberNameTest, RefusesNamesThatLeaveTheArchive)
{
    struct Case
    {
        const char* name;
        bool accepted;
        bool directory;
        u32 components;
    };
    // A closing slash marks a folder and adds no component, so dir/ has one. Empty, . and ..
    // components are refused, and so are backslashes, even where the path would stay inside, as
    // with ./a.
    const Case cases[] = {
        {"a.txt", true, false, 1},
        {"dir/", true, true, 1},
        {"a/b/c.txt", true, false, 3},
        {"../evil", false, false, 0},
        {"a/../../evil", false, false, 0},
        {"/etc/passwd", false, false, 0},
        {"a//b", false, false, 0},
        {"./a", false, false, 0},
        {"a\\..\\b", false, false, 0},
        {"/", false, false, 0},
        {"", false, false, 0},
    };
    for (const Case& c : cases)
    {
        BasicArray<String> components;
        bool directory = false;
        EXPECT_EQ(ZipMemberName::Split(String(c.name), components, directory), c.accepted) << c.name;
        // The outputs are not compared for a refused name, so the zeros in those rows are only
        // fillers.
        if (c.accepted)
        {
            EXPECT_EQ(directory, c.directory) << c.name;
            EXPECT_EQ(components.GetSize(), c.components) << c.name;
        }
    }
}

TEST(ZipMemberNameTest, ReadsUtf8AndFallsBackToOneCharacterPerByte)
{
    const u8 utf8[] = {0x63, 0x61, 0x66, 0xC3, 0xA9};
    EXPECT_EQ(ZipMemberName::Decode(utf8, 5), String(u"caf\u00E9"));
    // 0xE9 opens a longer UTF-8 sequence that does not follow, so the bytes are not valid UTF-8
    // and are taken one by one.
    const u8 codePage[] = {0x63, 0x61, 0x66, 0xE9};
    EXPECT_EQ(ZipMemberName::Decode(codePage, 4), String(u"caf\u00E9"));
    // Starts as true, so the check below proves that Encode clears it for plain ASCII and does not
    // just leave it alone.
    bool flag = true;
    EXPECT_EQ(ZipMemberName::Encode(String("plain/a.txt"), flag).GetLength(), 11u);
    EXPECT_FALSE(flag);
    // Four characters give five bytes, because the last one takes two in UTF-8, and the flag has
    // to be set for such a name.
    EXPECT_EQ(ZipMemberName::Encode(String(u"caf\u00E9"), flag).GetLength(), 5u);
    EXPECT_TRUE(flag);
}

} // namespace
} // namespace VARO
