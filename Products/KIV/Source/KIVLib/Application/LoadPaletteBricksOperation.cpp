/*
 * Fills a bag of its own from one palette folder, passing the shared name list to the loader. The
 * bag exists from construction on, so succeeded, not the bag, tells whether loading worked.
 */
#include "KIVLib/Application/LoadPaletteBricksOperation.h"

#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/Core/BrickPaletteBagLoaderPAXML.h"

namespace VARO {

LoadPaletteBricksOperation::LoadPaletteBricksOperation(Directory* paletteFolder, BrickDatabase* database,
                                                       PaletteNames* names)
    : bag(Make<BrickPalette::Bag>()), brickDatabase(database), paletteNames(names), folder(paletteFolder)
{
}

bool LoadPaletteBricksOperation::Run()
{
    // All three are dereferenced below, so a null one ends the run here.
    if (!folder || !brickDatabase || !paletteNames)
        return false;
    BrickPaletteBagLoaderPAXML loader;
    succeeded = loader.Load(*folder, *bag, *brickDatabase, *paletteNames);
    return succeeded;
}

} // namespace VARO
