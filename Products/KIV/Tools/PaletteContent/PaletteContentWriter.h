#pragma once

#include "Base/AString.h"
#include "Base/String.h"
#include "PaletteContent/PaletteContentTable.h"

namespace VARO {

// Writes the shipped palettes into the asset folder: "Palettes/<brand>/" with the bag
// description, the bag files and the colour grid, and the template models as library
// groups, "LibraryGroups/<brand>/<guid>.qbzml".
class PaletteContentWriter
{
public:
    // Replaces both folders of the asset folder at the native path. False, with error set,
    // when something cannot be written.
    static bool Write(const String& nativeAssets, String& error);

    static bool WriteBagInfo(const PaletteContentTable::Brand& brand, AString& text);
    static void WriteBagFile(const PaletteContentTable::BagFile& file, AString& text);
    static bool WriteMaterialGrid(const PaletteContentTable::Brand& brand, AString& text);
};

} // namespace VARO
