#pragma once

#include "Base/Object.h"
#include "Base/PaletteName.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "KIVLib/Core/BrickPalette.h"

namespace VARO {

class BrickDatabase;
class Directory;
class Path;

// Reads a bag folder ("Info.baxml" and "*.paxml" bag files, checked brick by brick against
// the brick database) into a bag, and writes a bag as one bag file. Keeps no state between
// calls.
class BrickPaletteBagLoaderPAXML : public virtual Object
{
public:
    // True when the folder was read to its end; then the bag's path is the folder and
    // descriptors holds the folder's name with the bag's version. Bricks that the database
    // cannot back are dropped with a verbose trace line each.
    bool Load(Directory& folder, BrickPalette::Bag& bag, BrickDatabase& database, PaletteNames& descriptors);
    // Replaces the file at path with the bag; the old file stays whole unless every byte
    // of the new one was written.
    bool Save(const Path& path, const BrickPalette::Bag& bag);

    static bool ReadBagInfo(Directory& folder, BrickPalette::Bag& bag);
    // Gives a brick whose design is set one part per part of its database record; colour
    // 0 of each is *material, or 21 without one.
    static bool CreateParts(BrickDatabase& database, BrickPalette::Brick& brick, const u32* material,
                            const String& itemNos);
    static void WritePartElement(String& out, const BrickPalette::Part& part, bool asBrick, u32 quantity,
                                 const String& itemNos);

private:
    class ParseState;

    static bool ParseBagFile(const AString& text, BrickPalette::Bag& bag, BrickDatabase& database);
};

} // namespace VARO
