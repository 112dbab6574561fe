/*
 * Records a scene brick together with its palette brick; a null brick, or one whose palette brick
 * is missing or of another type, gives null.
 */
#include "KIVLib/Palettes/SceneBrickRecord.h"

#include "KIVLib/Application/KIVBrick.h"
#include "KIVLib/Palettes/BrickPalette.h"

namespace VARO {

RefPointer<PrimitiveElementBrick> RecordSceneBrick(KIVBrick* brick)
{
    auto* paletteBrick = dynamic_cast<BrickPalette::Brick*>(brick ? brick->GetPaletteBrick() : nullptr);
    if (!paletteBrick)
        return nullptr;
    return Make<PrimitiveElementBrick>(brick, paletteBrick);
}

} // namespace VARO
