#pragma once

#include "Base/PaletteName.h"
#include "Base/String.h"

namespace VARO {

class Directory;

// Makes the user palettes folder hold only the collection archives ("<name>.zok") that are
// both recorded as installed and offered in the same version; names compare without case.
class PaletteFolderReconciler
{
public:
    // Removes every other entry directly inside the folder and returns the offered
    // collections still to fetch; a name that is not a safe file name is left out.
    static PaletteNames Reconcile(Directory* folder, const PaletteNames& offered, const String& recorded);
    static String ArchiveName(const String& collection);
};

} // namespace VARO
