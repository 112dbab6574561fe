// brickgen <database folder> <archive.zok> [<ldraw mapping file>]
//
// Writes the brick library into the database folder and packs that folder into the
// archive that the application ships as "db.zok"; with a third argument also writes the
// LDraw mapping file there.

#include "Base/String.h"
#include "Base/TextEncoding.h"
#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/BrickLibraryWriter.h"

#include <cstdio>
#include <cstring>

using namespace VARO;

namespace {

String FromArgument(const char* argument)
{
    return DecodeString(TextEncoding::UTF8, argument, static_cast<u32>(std::strlen(argument)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::fprintf(stderr, "usage: brickgen <database folder> <archive.zok> [<ldraw mapping file>]\n");
        return 2;
    }
    if (!BrickLibraryWriter::StartStorage())
    {
        std::fprintf(stderr, "brickgen: the file system did not start\n");
        return 1;
    }
    const BrickCatalog catalog = BrickCatalog::MakeLibrary();
    String error;
    if (!BrickLibraryWriter::WriteDatabase(catalog, FromArgument(argv[1]), error) ||
        !BrickLibraryWriter::PackArchive(FromArgument(argv[1]), FromArgument(argv[2]), error) ||
        (argc == 4 && !BrickLibraryWriter::WriteLDrawMapping(catalog, FromArgument(argv[3]), error)))
    {
        std::fprintf(stderr, "brickgen: %s\n", error.ToUTF8().GetData());
        return 1;
    }
    std::printf("brickgen: %u designs and %u assemblies written to %s\n", catalog.GetDesigns().GetSize(),
                catalog.GetAssemblies().GetSize(), argv[2]);
    return 0;
}
