// brickgen <database folder> <archive.zok>
//
// Writes the brick library into the database folder and packs that folder into the
// archive that the application ships as "db.zok".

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
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: brickgen <database folder> <archive.zok>\n");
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
        !BrickLibraryWriter::PackArchive(FromArgument(argv[1]), FromArgument(argv[2]), error))
    {
        std::fprintf(stderr, "brickgen: %s\n", error.ToUTF8().GetData());
        return 1;
    }
    std::printf("brickgen: %u designs written to %s\n", catalog.GetDesigns().GetSize(), argv[2]);
    return 0;
}
