/*
 * Packs a folder tree into an archive and checks it in two ways: read back through the Directory
 * interface, and byte for byte against an archive filled by copying. The fixture writes the source
 * files straight to disk and then opens them as a Directory. Collect flattens source and archive
 * alike into a map from path to content, so the two can be compared directly. A last test covers a
 * target already in use and a name that cannot be stored.
 */
#include "Storage/Zok/ZokkArchiveBuilder.h"

#include "ZokTestSupport.h"

#include <map>
#include <sys/stat.h>

namespace VARO {
namespace {

using namespace StorageTest;
using namespace ZokTest;

using Tree = std::map<std::string, std::string>;

std::string Content(u32 seed, size_t size)
{
    std::string bytes(size, '\0');
    // Multiplying by an odd number is one-to-one in 32 bits, so different seeds start from
    // different states. Unsigned overflow simply wraps.
    u32 state = seed * 2654435761u + 1;
    for (char& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after a short
        // period.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Every file below `directory` by its relative path, and every directory as
// a path ending in "/".
void Collect(Directory* directory, const std::string& prefix, Tree& out)
{
    BasicSet<Descriptor> entries;
    directory->List(String("*"), entries);
    for (const Descriptor& entry : entries)
    {
        const std::string path = prefix + entry.name.ToUTF8().GetData();
        if ((entry.attributes & AttributeDirectory) != 0)
        {
            // The trailing slash gives folders their own keys, so an empty one such as "Empty/" is
            // compared too.
            out[path + "/"] = "";
            RefPointer<Directory> child = directory->OpenDirectory(entry.name, false);
            // ASSERT needs a void function, which is why the result goes out by reference. It
            // leaves this call alone; an outer Collect carries on.
            ASSERT_TRUE(child) << path;
            Collect(child.Get(), path + "/", out);
        }
        else
        {
            RefPointer<File> file = directory->OpenFile(entry.name, ModeRead | ModeShareRead, false, nullptr);
            ASSERT_TRUE(file) << path;
            // The size in the listing and the size of the opened file come by different routes and
            // must agree.
            EXPECT_EQ(entry.size, file->GetSize()) << path;
            out[path] = ReadAll(file.Get());
        }
    }
}

class ZokkArchiveBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZokRoot();
        folder = temporary.Open();
        ASSERT_TRUE(folder);
        MakeSourceTree();
        source = folder->OpenDirectory(String("source"), false);
        ASSERT_TRUE(source);
    }

    void MakeSourceTree()
    {
        // Parents stand before their children, since mkdir does not create missing parents.
        for (const char* directory :
             {"source", "source/Primitives", "source/Assemblies", "source/Assemblies/Sub",
              "source/Assemblies/Sub/Deep", "source/Empty", "source/Decorations"})
            mkdir(temporary.Native(directory).c_str(), 0755);
        // The lambda raises this counter for each file, so each one gets its own seed and swapped
        // contents would show up.
        u32 serial = 0;
        auto add = [&](const std::string& path, size_t size) {
            WriteNative(temporary.Native("source/" + path), Content(++serial, size));
        };
        // Sizes run from 50 to 749 in mixed order: i = 19 gives 703 % 700 = 3, so 53 bytes.
        for (int i = 0; i < 150; ++i)
            add("Primitives/" + std::to_string(3000 + i) + ".xml", 50 + (i * 37) % 700);
        // The first of these files is empty, as i = 0 gives size 0.
        for (int i = 0; i < 60; ++i)
            add("Assemblies/Sub/Deep/a" + std::to_string(i) + ".qbzml", (i * 101) % 2000);
        // Every fifth file is empty, so files without data lie between files with data.
        for (int i = 0; i < 60; ++i)
            add("Decorations/d" + std::to_string(i) + ".png", i % 5 == 0 ? 0 : 300 + i);
        for (int i = 0; i < 10; ++i)
            add("Assemblies/empty" + std::to_string(i), 0);
        add("info.xml", 120);
        // One file of 5 MiB is far larger than the rest, so its data cannot pass as just another
        // small entry.
        add("zbig.bin", 5 * 1024 * 1024);
    }

    Tree Expected()
    {
        Tree tree;
        Collect(source.Get(), "", tree);
        return tree;
    }

    bool Pack(const char* archiveName)
    {
        ZokkArchiveBuilder builder;
        // The tree has to be added before Write. The target is created afresh because Write
        // refuses a file that already has content, as the last test shows.
        if (!builder.AddTree(source.Get()))
            return false;
        RefPointer<File> target = folder->OpenFile(String(archiveName), ModeRead | ModeWrite, true, nullptr);
        return target && builder.Write(target.Get());
    }

    // Members are destroyed in reverse order, so both directories are released before the
    // temporary folder goes.
    TemporaryFolder temporary;
    RefPointer<Directory> folder;
    RefPointer<Directory> source;
};

TEST_F(ZokkArchiveBuilderTest, APackedTreeReadsBackIdentically)
{
    const Tree expected = Expected();
    // The source has 282 files and 6 folders, 288 entries. The lower bound keeps a failed setup
    // from comparing two nearly empty maps.
    ASSERT_GT(expected.size(), 280u);
    ASSERT_TRUE(Pack("db.zok"));

    // The archive db.zok is opened as a folder under its name without the extension.
    RefPointer<Directory> archive = folder->OpenDirectory(String("db"), false);
    ASSERT_TRUE(archive);
    Tree packed;
    Collect(archive.Get(), "", packed);
    // Equal counts, with each expected path found below, also rule out extra entries in the
    // archive.
    ASSERT_EQ(packed.size(), expected.size());
    for (const auto& [path, bytes] : expected)
    {
        auto found = packed.find(path);
        ASSERT_NE(found, packed.end()) << path;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of binary data.
        EXPECT_TRUE(found->second == bytes) << path;
    }
    EXPECT_TRUE(archive->DirectoryExists(String("Empty"), nullptr));
    EXPECT_TRUE(archive->OpenDirectory(String("empty"), false)->IsEmpty());
}

// The single pass writes the same archive, byte for byte, as copying the tree
// into a new archive entry by entry.
TEST_F(ZokkArchiveBuilderTest, TheSinglePassMatchesBuildingEntryByEntry)
{
    ASSERT_TRUE(Pack("bulk.zok"));
    {
        // The block releases the mounted archive before its file is read below.
        RefPointer<Directory> archive = ZokkStorageFactory::Mount(folder.Get(), String("single.zok"), true);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(folder->Copy(String("source/*"), archive.Get(), String(), false, false));
    }
    const std::string bulk = ReadNative(temporary.Native("bulk.zok"));
    // The big file alone is 5 MiB, so this rules out a match between two empty or truncated files.
    EXPECT_GT(bulk.size(), 5u * 1024 * 1024);
    EXPECT_TRUE(bulk == ReadNative(temporary.Native("single.zok")));
}

TEST_F(ZokkArchiveBuilderTest, RefusesTargetsAndNamesItCannotWrite)
{
    ZokkArchiveBuilder builder;
    ASSERT_TRUE(builder.AddTree(source.Get()));
    WriteNative(temporary.Native("used.zok"), "keep");
    RefPointer<File> used = folder->OpenFile(String("used.zok"), ModeRead | ModeWrite, false, nullptr);
    ASSERT_TRUE(used);
    // The file already holds "keep". The refusal must come before anything is written, which the
    // next check confirms.
    EXPECT_FALSE(builder.Write(used.Get()));
    EXPECT_EQ(ReadNative(temporary.Native("used.zok")), "keep");

    mkdir(temporary.Native("odd").c_str(), 0755);
    // On a POSIX file system a backslash is an ordinary character, so this is one file. The tree
    // format refuses such a name, and AddTree must already fail on it.
    WriteNative(temporary.Native("odd/back\\slash"), "x");
    ZokkArchiveBuilder odd;
    EXPECT_FALSE(odd.AddTree(folder->OpenDirectory(String("odd"), false).Get()));
}

} // namespace
} // namespace VARO
