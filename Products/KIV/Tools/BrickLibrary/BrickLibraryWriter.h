#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"

namespace VARO {

class BrickCatalog;
class Directory;
struct BrickDesign;

// Writes the brick database folder of a catalog ("info.xml", the materials and their
// names, one primitive file and one mesh per design, the decorations and their mapping)
// and packs such a folder into a ZOK archive.
class BrickLibraryWriter
{
public:
    // The brick set version written into "info.xml".
    static constexpr const char* BrickSetVersion = "1.0.0.0";

    // Registers the storage volumes unless they are already; true once they are there.
    static bool StartStorage();

    // Replaces the folder at the native path by the catalog's database. False, with
    // error set, when something cannot be written.
    static bool WriteDatabase(const BrickCatalog& catalog, const String& nativeFolder, String& error);
    // Writes the LDraw mapping file of the catalog to the native path.
    static bool WriteLDrawMapping(const BrickCatalog& catalog, const String& nativeFile, String& error);
    // Packs the folder into a new archive at the native path, replacing an older one.
    static bool PackArchive(const String& nativeFolder, const String& nativeArchive, String& error);

private:
    static bool WriteDesign(const BrickDesign& design, Directory* primitives, Directory* meshes);
    // "MainGroupDividers": the main-group file and a divider picture per group; false, with
    // error set, when a design has no main group.
    static bool WriteMainGroups(const BrickCatalog& catalog, Directory* database, String& error);
    static bool WriteMaterials(Directory* database);
    static bool WriteDecorations(Directory* database);
};

} // namespace VARO
