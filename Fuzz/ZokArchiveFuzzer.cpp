// A ZOK archive (the brick database "db.zok"), opened as a folder through its
// path, walked, and every file read.

#include "Storage/RootDirectory.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"
#include "Support/FuzzTreeReader.h"

using namespace VARO;

KIVMAKER_FUZZ_TARGET(ZokArchiveFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("db.zok", data, size))
        return;
    RefPointer<Directory> archive = RootDirectory::Get()->OpenDirectory(folder.ProgramPath("db"), false);
    if (archive)
        Fuzz::FuzzTreeReader::ReadTree(archive.Get());
}
