#pragma once

#include "Base/Object.h"
#include "Base/PaletteName.h"
#include "KIVLib/Core/BrickPalette.h"

namespace VARO {

class BrickDatabase;
class Path;

// Turns a model file (QBZ, QBZML or LDraw) into a bag: every stored brick becomes one
// palette brick with the colours and decorations it has in the model. Keeps nothing
// between calls.
class BrickPaletteBagLoaderModel : public virtual Object
{
public:
    // Empties the bag first. False only when the file cannot be read as a model; bricks that
    // cannot be taken over are traced and left out. Adds the model's name with the bag's
    // version to `descriptors`.
    bool Load(const Path& path, BrickPalette::Bag& bag, BrickDatabase& database, PaletteNames& descriptors);

    static void ReadBagInfo(const StorageScene2& model, BrickPalette::Bag& bag);

private:
    static bool TakeOverParts(const StorageScene2::Brick& stored, BrickPalette::Brick& brick,
                              BrickDatabase& database, const String& bagName);
};

} // namespace VARO
