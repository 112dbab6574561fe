#pragma once

#include "Base/RefPointer.h"
#include "PaletteContent/PaletteContentTable.h"

namespace VARO {

class StorageScene2;

// The template models, built brick by brick on the stud grid of the shipped designs: every
// brick stands on the studs of one below it, and none reaches into another.
class TemplateModels
{
public:
    // The model with a "Brand" record naming brand and the brick set it was built from.
    static RefPointer<StorageScene2> Make(const PaletteContentTable::Template& model, KIVBrands brand);
};

} // namespace VARO
