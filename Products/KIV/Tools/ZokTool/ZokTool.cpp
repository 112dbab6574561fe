// zoktool pack <folder> <archive.zok>
// zoktool list <archive.zok>
// zoktool unpack <archive.zok> <folder>
//
// Packs a folder tree into a ZOK archive in one pass, lists an archive's
// tree with file sizes, and copies an archive's content into a folder.

#include "Base/AString.h"
#include "Base/Platform.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Storage/Zok/MonolithTreeDirectory.h"
#include "Storage/Zok/ZokkArchiveBuilder.h"
#include "Storage/Zok/ZokkStorageDirectory.h"
#include "Storage/Zok/ZokkStorageFactory.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace VARO;

// Exit code 2 marks a wrong command line; commands that start and then fail return 1.
int Usage()
{
    std::fprintf(stderr, "usage: zoktool pack <folder> <archive.zok>\n"
                         "       zoktool list <archive.zok>\n"
                         "       zoktool unpack <archive.zok> <folder>\n");
    return 2;
}

std::string ToStd(const String& text)
{
    const AString utf8 = text.ToUTF8();
    // Copies by length into a string that owns its bytes, since utf8 is gone once this returns.
    return std::string(utf8.GetData(), utf8.GetLength());
}

String ProgramPath(const char* nativePath)
{
    return Platform::NativePathToPath(String(nativePath));
}

bool StartStorage()
{
    if (!RegisterStorageFactories())
        return false;
    // Harmless when the built-in registration already includes the archive factory.
    RegisterZokkStorageFactory();
    return true;
}

// A Path naming the native file; its folder must exist.
bool PathOf(const char* nativePath, Path& path)
{
    return path.Append(ProgramPath(nativePath)) && path.GetDirectory();
}

struct Totals
{
    u64 files = 0;
    u64 directories = 0;
    u64 bytes = 0;
};

// Adds to the caller's totals through the whole recursion. The directory passed in is not counted
// itself: a root holding one folder with two files gives one folder and two files.
void CountTree(const MonolithTreeDirectory& directory, Totals& totals)
{
    for (const MonolithTreeEntry* child : directory.GetChildren())
    {
        if (child->IsDirectory())
        {
            ++totals.directories;
            // The downcast relies on the IsDirectory test above.
            CountTree(static_cast<const MonolithTreeDirectory&>(*child), totals);
        }
        else
        {
            ++totals.files;
            totals.bytes += child->GetSize();
        }
    }
}

int Pack(const char* folderPath, const char* archivePath)
{
    RefPointer<Directory> source = RootDirectory::Get()->OpenDirectory(ProgramPath(folderPath), false);
    if (!source)
    {
        std::fprintf(stderr, "zoktool: cannot open the folder %s\n", folderPath);
        return 1;
    }
    ZokkArchiveBuilder builder;
    // The source tree is gathered before the target is touched, so a refused name or nesting depth
    // leaves an existing archive in place.
    if (!builder.AddTree(source.Get()))
    {
        std::fprintf(stderr,
                     "zoktool: %s holds a name that cannot be an archive entry, or is nested too deep\n",
                     folderPath);
        return 1;
    }

    Path target;
    if (!PathOf(archivePath, target))
    {
        std::fprintf(stderr, "zoktool: the folder of %s does not exist\n", archivePath);
        return 1;
    }
    if (target.Exists() && !target.Remove(true))
    {
        std::fprintf(stderr, "zoktool: cannot replace %s\n", archivePath);
        return 1;
    }
    bool written = false;
    {
        // The inner block drops this file reference before the code below removes a failed archive
        // by its path.
        RefPointer<File> file = target.OpenFile(ModeRead | ModeWrite, true);
        written = file && builder.Write(file.Get());
    }
    if (!written)
    {
        // A partly written archive must not stay behind under the requested name.
        target.Remove(true);
        std::fprintf(stderr, "zoktool: cannot write %s\n", archivePath);
        return 1;
    }

    Totals totals;
    CountTree(*builder.GetTree().GetRoot(), totals);
    // The casts match %llu whatever integer type u64 is on the platform.
    std::printf("%s: %llu files in %llu folders, %llu bytes of content, %llu bytes in all\n", archivePath,
                static_cast<unsigned long long>(totals.files),
                static_cast<unsigned long long>(totals.directories),
                static_cast<unsigned long long>(totals.bytes),
                static_cast<unsigned long long>(builder.GetArchiveSize()));
    return 0;
}

// Prints each entry with its path from the archive's root, parents before their content. The
// prefix is empty or ends in a slash: with prefix "a/", a 12-byte file b.txt prints as a/b.txt, a
// tab and 12, while a folder c prints as a/c/ and passes "a/c/" down.
void ListDirectory(Directory* directory, const std::string& prefix)
{
    BasicSet<Descriptor> entries;
    directory->List(String("*"), entries);
    for (const Descriptor& entry : entries)
    {
        const std::string path = prefix + ToStd(entry.name);
        if ((entry.attributes & AttributeDirectory) == 0)
        {
            std::printf("%s\t%llu\n", path.c_str(), static_cast<unsigned long long>(entry.size));
            continue;
        }
        std::printf("%s/\n", path.c_str());
        if (RefPointer<Directory> child = directory->OpenDirectory(entry.name, false))
            ListDirectory(child.Get(), path + "/");
    }
}

// Returns null for a missing folder, a missing file or a file that does not open as an archive, so
// callers need one check and one message.
RefPointer<Directory> OpenArchive(const char* archivePath)
{
    Path path;
    if (!PathOf(archivePath, path) || !path.FileExists())
        return nullptr;
    RefPointer<Directory> archive = path.OpenDirectory(false);
    // Opening the path can yield some other kind of directory; the cast accepts only one served by
    // the ZOK storage code.
    return dynamic_cast<ZokkStorageDirectory*>(archive.Get()) != nullptr ? archive : nullptr;
}

int List(const char* archivePath)
{
    RefPointer<Directory> archive = OpenArchive(archivePath);
    if (!archive)
    {
        std::fprintf(stderr, "zoktool: %s is not a readable ZOK archive\n", archivePath);
        return 1;
    }
    ListDirectory(archive.Get(), "");
    return 0;
}

int Unpack(const char* archivePath, const char* folderPath)
{
    // The archive is opened first, so an unreadable one ends the command before the target folder
    // is touched.
    RefPointer<Directory> archive = OpenArchive(archivePath);
    if (!archive)
    {
        std::fprintf(stderr, "zoktool: %s is not a readable ZOK archive\n", archivePath);
        return 1;
    }
    RefPointer<Directory> target = RootDirectory::Get()->OpenDirectory(ProgramPath(folderPath), true);
    if (!target || !archive->Copy(String("*"), target.Get(), String(), true, true))
    {
        std::fprintf(stderr, "zoktool: cannot unpack %s into %s\n", archivePath, folderPath);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Guards the argv reads below. The shortest valid command, list with one path, has argc 3
    // because the program name counts.
    if (argc < 3)
        return Usage();
    // Storage factories are registered before any command runs, as all three open their paths
    // through the storage layer.
    if (!StartStorage())
    {
        std::fprintf(stderr, "zoktool: the file system did not start\n");
        return 1;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "pack") == 0 && argc == 4)
        return Pack(argv[2], argv[3]);
    if (std::strcmp(command, "list") == 0 && argc == 3)
        return List(argv[2]);
    if (std::strcmp(command, "unpack") == 0 && argc == 4)
        return Unpack(argv[2], argv[3]);
    // Reached by unknown commands and by known ones with the wrong number of arguments: pack with
    // only a folder has argc 3 and matches no branch above.
    return Usage();
}
