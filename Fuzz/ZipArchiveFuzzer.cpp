// A zip archive opened as a folder through its path, listed, and every member read.

#include "Storage/RootDirectory.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"
#include "Support/FuzzTreeReader.h"

using namespace VARO;

KIVMAKER_FUZZ_TARGET(ZipArchiveFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("archive.zip", data, size))
        return;
    RefPointer<Directory> archive =
        RootDirectory::Get()->OpenDirectory(folder.ProgramPath("archive.zip"), false);
    if (archive)
        Fuzz::FuzzTreeReader::ReadTree(archive.Get());
}
