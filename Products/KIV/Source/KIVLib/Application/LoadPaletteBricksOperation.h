#pragma once

#include "Base/Operation.h"
#include "Base/PaletteName.h"
#include "Base/RefPointer.h"
#include "KIVLib/Core/BrickPalette.h"
#include "Storage/Directory.h"

namespace VARO {

class BrickDatabase;

// Reads one palette folder's bag files into a bag of its own, on a worker of an operation
// queue. The name list is written only by the one queue that runs at a time.
class LoadPaletteBricksOperation : public Operation
{
public:
    LoadPaletteBricksOperation(Directory* paletteFolder, BrickDatabase* database, PaletteNames* names);

    bool Run() override;

    RefPointer<BrickPalette::Bag> bag;
    bool succeeded = false;

private:
    BrickDatabase* brickDatabase;
    PaletteNames* paletteNames;
    RefPointer<Directory> folder;
};

} // namespace VARO
