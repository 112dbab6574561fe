// palettegen <asset folder>
//
// Writes the shipped palettes ("Palettes") and template models ("LibraryGroups") into the
// asset folder.

#include "Base/String.h"
#include "Base/TextEncoding.h"
#include "PaletteContent/PaletteContentWriter.h"

#include <cstdio>
#include <cstring>

using namespace VARO;

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: palettegen <asset folder>\n");
        return 2;
    }
    String error;
    const String assets = DecodeString(TextEncoding::UTF8, argv[1], static_cast<u32>(std::strlen(argv[1])));
    if (!PaletteContentWriter::Write(assets, error))
    {
        std::fprintf(stderr, "palettegen: %s\n", error.ToUTF8().GetData());
        return 1;
    }
    std::printf("palettegen: palettes and templates written to %s\n", argv[1]);
    return 0;
}
