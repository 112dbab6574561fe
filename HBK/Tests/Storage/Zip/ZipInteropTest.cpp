/*
 * Round trips between the archive storage and the command line tools zip, unzip and python3. SetUp
 * lays out a small source tree in a temporary folder; a test then packs it with a tool, or writes
 * the same bytes through the storage, and compares what the other side reads. Archive handles that
 * write sit in an inner block, so they are released before a tool or a raw byte read looks at the
 * file. A test skips itself when a tool it needs is not installed.
 */
#include "ZipTestSupport.h"

#include <unistd.h>

namespace VARO {
namespace {

using namespace ZipTest;

// Archives made by other tools read back member for member, and archives we
// write pass their checks. The tools get fixed arguments on temporary files.
class ZipInteropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = ZipRoot();
        ASSERT_TRUE(temporary.Open());
        // mkdir makes one level at a time, so src has to come before src/sub. ASSERT ends SetUp
        // here, since the writes below would have nowhere to go.
        ASSERT_EQ(mkdir(temporary.Native("src").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(temporary.Native("src/sub").c_str(), 0755), 0);
        WriteNative(temporary.Native("src/text.txt"), text);
        WriteNative(temporary.Native("src/sub/random.bin"), random);
        WriteNative(temporary.Native("src/empty"), "");
    }

    RefPointer<Directory> OpenArchive(const char* name)
    {
        return root->OpenDirectory(temporary.ProgramPath(name), false);
    }

    void ExpectSourceMembers(Directory* archive)
    {
        EXPECT_TRUE(ReadMember(archive, "text.txt") == text);
        EXPECT_TRUE(ReadMember(archive, "sub/random.bin") == random);
        EXPECT_EQ(ReadMember(archive, "empty"), "");
        // Holds even where the archive has no entry for the folder itself: the Python test stores
        // only sub/random.bin, so the folder has to follow from that path.
        EXPECT_TRUE(archive->DirectoryExists(String("sub"), nullptr));
    }

    const std::string text = Repeated("The quick brown fox jumps over the lazy dog. ", 400);
    const std::string random = RandomBytes(70000, 11);
    // Declared before root and so destroyed after it: the folder outlives the directory handle.
    TemporaryFolder temporary;
    RefPointer<Directory> root;
};

TEST_F(ZipInteropTest, ReadsArchivesMadeByZip)
{
    if (!HasTool("zip"))
        GTEST_SKIP() << "zip is not installed";
    std::string output;
    // The cd makes the stored names relative to src, and ../made.zip keeps the archive out of the
    // tree being packed.
    ASSERT_TRUE(
        RunTool("cd " + temporary.Native("src") + " && zip -q -r ../made.zip text.txt sub empty", &output))
        << output;
    RefPointer<Directory> archive = OpenArchive("made.zip");
    ASSERT_TRUE(archive);
    ExpectSourceMembers(archive.Get());
    Attributes attributes = 0;
    ASSERT_TRUE(archive->GetAttributes(String("text.txt"), attributes));
    // The mask limits the check to three bits, so removable or executable do not matter here,
    // while the directory bit has to be clear.
    EXPECT_EQ(attributes & (AttributeReadable | AttributeWritable | AttributeDirectory),
              AttributeReadable | AttributeWritable);
}

TEST_F(ZipInteropTest, ReadsArchivesMadeByPython)
{
    if (!HasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    std::string output;
    // The two compress types cover both ways of holding data: text.txt is deflated, sub/random.bin
    // stored. sys.argv[1] is ../made.zip, seen from src.
    ASSERT_TRUE(RunTool("cd " + temporary.Native("src") +
                            " && python3 -c 'import sys, zipfile\n"
                            "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
                            "    z.write(\"text.txt\", compress_type=zipfile.ZIP_DEFLATED)\n"
                            "    z.write(\"sub/random.bin\", compress_type=zipfile.ZIP_STORED)\n"
                            "    z.writestr(\"empty\", b\"\")' ../made.zip",
                        &output))
        << output;
    RefPointer<Directory> archive = OpenArchive("made.zip");
    ASSERT_TRUE(archive);
    ExpectSourceMembers(archive.Get());
}

TEST_F(ZipInteropTest, RewritesAStreamedMemberWithADataDescriptor)
{
    if (!HasTool("zip") || !HasTool("unzip"))
        GTEST_SKIP() << "zip or unzip is not installed";
    // Written to a pipe, zip cannot seek back and follows the data with descriptors.
    std::string output;
    ASSERT_TRUE(RunTool("cd " + temporary.Native("src") +
                            " && zip -q - text.txt sub/random.bin | cat > ../streamed.zip",
                        &output))
        << output;
    const std::string before = ReadNative(temporary.Native("streamed.zip"));
    // Offset 6 of the first local header holds the flags, and bit 3 (0x0008) announces a data
    // descriptor. Without it the rest would prove nothing, hence ASSERT.
    ASSERT_NE(Read16(before, 6) & 0x0008, 0) << "the tool wrote no data descriptor";
    {
        RefPointer<Directory> archive = OpenArchive("streamed.zip");
        ASSERT_TRUE(archive);
        EXPECT_TRUE(ReadMember(archive.Get(), "text.txt") == text);
        EXPECT_TRUE(ReadMember(archive.Get(), "sub/random.bin") == random);
        ASSERT_TRUE(WriteMember(archive.Get(), "text.txt", "rewritten"));
        // Replacing the first member must leave the one behind it readable through the same
        // handle.
        EXPECT_TRUE(ReadMember(archive.Get(), "sub/random.bin") == random);
    }
    const std::string after = ReadNative(temporary.Native("streamed.zip"));
    EXPECT_EQ(Read16(after, 6) & 0x0008, 0) << "the descriptor is gone with the old data";
    EXPECT_TRUE(UnzipTest(temporary.Native("streamed.zip"), &output)) << output;
    RefPointer<Directory> archive = OpenArchive("streamed.zip");
    ASSERT_TRUE(archive);
    EXPECT_EQ(ReadMember(archive.Get(), "text.txt"), "rewritten");
}

TEST_F(ZipInteropTest, ArchivesWeWritePassUnzipAndPython)
{
    if (!HasTool("unzip") || !HasTool("python3"))
        GTEST_SKIP() << "unzip or python3 is not installed";
    // A zero-byte file with the .zip extension opens as an archive without members, which gives
    // the test an archive to fill.
    WriteNative(temporary.Native("ours.zip"), "");
    {
        RefPointer<Directory> archive = OpenArchive("ours.zip");
        ASSERT_TRUE(archive);
        ASSERT_TRUE(WriteMember(archive.Get(), "text.txt", text));
        ASSERT_TRUE(WriteMember(archive.Get(), "sub/random.bin", random));
        ASSERT_TRUE(WriteMember(archive.Get(), "empty", ""));
        ASSERT_TRUE(WriteMember(archive.Get(), "small", "0123456789"));
    }
    std::string output;
    EXPECT_TRUE(UnzipTest(temporary.Native("ours.zip"), &output)) << output;
    // PythonListing gives name:size:hex for a member, here in the order of writing. The line
    // sub/:0: is a folder entry that comes before the first member inside it, though no call above
    // asked for it.
    EXPECT_EQ(PythonListing(temporary.Native("ours.zip")),
              "text.txt:" + std::to_string(text.size()) + ":" + Hex(text) + "\n" + "sub/:0:\n" +
                  "sub/random.bin:70000:" + Hex(random) + "\n" + "empty:0:\n" +
                  "small:10:" + Hex("0123456789") + "\n");
}

TEST_F(ZipInteropTest, ToolsEditedByUsStayReadableByTheTools)
{
    if (!HasTool("zip") || !HasTool("unzip") || !HasTool("python3"))
        GTEST_SKIP() << "zip, unzip or python3 is not installed";
    std::string output;
    ASSERT_TRUE(
        RunTool("cd " + temporary.Native("src") + " && zip -q -r ../made.zip text.txt sub empty", &output))
        << output;
    {
        RefPointer<Directory> archive = OpenArchive("made.zip");
        ASSERT_TRUE(archive);
        ASSERT_TRUE(WriteMember(archive.Get(), "text.txt", "short now"));
        ASSERT_TRUE(WriteMember(archive.Get(), "added.txt", text));
        EXPECT_TRUE(archive->Remove(String("empty"), false));
    }
    EXPECT_TRUE(UnzipTest(temporary.Native("made.zip"), &output)) << output;
    // The replaced member has 9 characters, so its line starts with text.txt:9:. Searching for
    // single lines instead of comparing the whole listing leaves the order of the members open.
    const std::string listing = PythonListing(temporary.Native("made.zip"));
    EXPECT_NE(listing.find("text.txt:9:" + Hex("short now") + "\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("sub/random.bin:70000:" + Hex(random) + "\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("added.txt:" + std::to_string(text.size())), std::string::npos) << listing;
    // Sizes and hex digits cannot contain this text, so a hit could only come from a member name.
    EXPECT_EQ(listing.find("empty:"), std::string::npos) << listing;
}

} // namespace
} // namespace VARO
