/*
 * Checks how Path turns program text into a directory and a last name, and how files are then
 * opened and read through it. Native folders and files made beside it let the results be compared
 * with what is really on disk. The levels before the last must exist when a path is appended; the
 * last one may be missing.
 */
#include "Storage/Path.h"

#include "Storage/ReadFileToAString.h"
#include "StorageTestSupport.h"

#include <sys/stat.h>

namespace VARO {
namespace {

using namespace StorageTest;

class PathTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureStorageFactoriesRegistered(); }

    TemporaryFolder temporary;
};

TEST_F(PathTest, ResolvesANativePathThenWritesAndReadsItBack)
{
    ASSERT_EQ(mkdir(temporary.Native("a").c_str(), 0755), 0);
    const String text = temporary.ProgramPath("a/b.txt");

    Path path;
    ASSERT_TRUE(path.Append(text));
    EXPECT_EQ(path.GetName(), String("b.txt"));
    EXPECT_EQ(path.GetString(true), text);
    EXPECT_EQ(path.GetDirectory()->GetName(true), temporary.ProgramPath("a"));
    EXPECT_FALSE(path.Exists());

    {
        // The inner scope closes the file before its bytes are read natively and through the path.
        RefPointer<File> file = path.OpenFile(ModeWrite, true);
        ASSERT_TRUE(file);
        EXPECT_TRUE(WriteAll(file.Get(), "hello"));
    }
    EXPECT_TRUE(path.FileExists());
    EXPECT_EQ(ReadNative(temporary.Native("a/b.txt")), "hello");

    AString bytes;
    ASSERT_TRUE(ReadFileToAString(path, bytes));
    EXPECT_EQ(std::string(bytes.GetData(), bytes.GetLength()), "hello");
}

TEST_F(PathTest, AMissingMiddleLevelFailsAndLeavesThePathEmpty)
{
    Path path;
    EXPECT_FALSE(path.Append(temporary.ProgramPath("missing/b.txt")));
    EXPECT_TRUE(path.GetName().IsEmpty());
    EXPECT_FALSE(path.GetDirectory());
    EXPECT_FALSE(path.OpenFile(ModeRead, false));
    EXPECT_FALSE(path.Exists());
}

TEST_F(PathTest, DotDotAndGoUpNameTheDirectoryItself)
{
    ASSERT_EQ(mkdir(temporary.Native("d").c_str(), 0755), 0);
    Path path;
    ASSERT_TRUE(path.Append(temporary.ProgramPath("d/x")));

    // Going up from d/x makes d the last name and its parent the directory.
    Path up(path);
    ASSERT_TRUE(up.Append(String("..")));
    EXPECT_EQ(up.GetName(), String("d"));
    EXPECT_EQ(up.GetString(true), temporary.ProgramPath("d"));

    Path goneUp(path);
    ASSERT_TRUE(goneUp.GoUp());
    EXPECT_EQ(goneUp.GetString(true), up.GetString(true));

    Path twoUp(path);
    ASSERT_TRUE(twoUp.Append(String("../..")));
    EXPECT_EQ(twoUp.GetString(true), temporary.ProgramPath());

    // x is not on disk, yet y below it is accepted because the .. takes it off again.
    Path dots(path);
    ASSERT_TRUE(dots.Append(String("./y/..")));
    EXPECT_EQ(dots.GetString(true), temporary.ProgramPath("d/x"));
}

TEST_F(PathTest, GoUpWithoutADirectory)
{
    Path empty;
    EXPECT_FALSE(empty.GoUp());

    Path bare;
    ASSERT_TRUE(bare.Append(String("file")));
    // A single name is resolved against the root, where file is also the name of a volume, so the
    // path opens as a directory too.
    EXPECT_EQ(bare.GetString(true), String("file"));
    EXPECT_EQ(bare.GetDirectory(), RootDirectory::Get());
    EXPECT_TRUE(bare.OpenDirectory(false));
    ASSERT_TRUE(bare.GoUp());
    EXPECT_TRUE(bare.GetName().IsEmpty());
    EXPECT_FALSE(bare.GetDirectory());
    EXPECT_FALSE(bare.GoUp());
}

TEST_F(PathTest, SetFromElementNamesAnOpenDirectory)
{
    RefPointer<Directory> folder = temporary.Open();
    ASSERT_TRUE(folder);
    Path path;
    path.SetFromElement(folder.Get());
    EXPECT_EQ(path.GetString(true), temporary.ProgramPath());
    // Opening gives back the directory already held, not a second object for it.
    EXPECT_EQ(path.OpenDirectory(false), folder);
}

TEST_F(PathTest, ReadFileToAStringFailsForAMissingFileAndKeepsTheOutput)
{
    Path path;
    ASSERT_TRUE(path.Append(temporary.ProgramPath("none.txt")));
    // Filled beforehand to show that a failed read does not touch it.
    AString bytes("kept");
    EXPECT_FALSE(ReadFileToAString(path, bytes));
    EXPECT_EQ(std::string(bytes.GetData()), "kept");

    WriteNative(temporary.Native("empty.txt"), "");
    RefPointer<Directory> folder = temporary.Open();
    Path relative;
    relative.Append(String("empty.txt"));
    // An empty file is a success and replaces the kept text with length 0.
    ASSERT_TRUE(ReadFileToAString(folder.Get(), relative, bytes));
    EXPECT_EQ(bytes.GetLength(), 0u);
}

} // namespace
} // namespace VARO
