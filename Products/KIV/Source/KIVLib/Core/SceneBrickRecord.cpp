#include "KIVLib/Core/SceneBrickRecord.h"

#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/Core/BrickPalette.h"

namespace VARO {

RefPointer<PrimitiveElementBrick> RecordSceneBrick(KIVBrick* brick)
{
    auto* paletteBrick = dynamic_cast<BrickPalette::Brick*>(brick ? brick->GetPaletteBrick() : nullptr);
    if (!paletteBrick)
        return nullptr;
    return Make<PrimitiveElementBrick>(brick, paletteBrick);
}

} // namespace VARO
