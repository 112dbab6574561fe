/*
 * Produces the record of a brick in the scene. The first function uses the palette brick it came
 * from; the second falls back on a palette description built from the scene brick's own design,
 * item numbers and parts.
 */
#include "KIVLib/Core/SceneBrickRecord.h"

#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/Core/BrickPalette.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"

namespace VARO {

RefPointer<PrimitiveElementBrick> RecordSceneBrick(KIVBrick* brick)
{
    // A null brick, a missing palette brick and one of another class all end as null here.
    auto* paletteBrick = dynamic_cast<BrickPalette::Brick*>(brick ? brick->GetPaletteBrick() : nullptr);
    if (!paletteBrick)
        return nullptr;
    return Make<PrimitiveElementBrick>(brick, paletteBrick);
}

RefPointer<PrimitiveElementBrick> RecordAnySceneBrick(Brick& brick, BrickDatabase* database)
{
    if (RefPointer<PrimitiveElementBrick> record = RecordSceneBrick(dynamic_cast<KIVBrick*>(&brick)))
        return record;
    const RefPointer<BrickPalette::Brick> described = Make<BrickPalette::Brick>();
    described->designID = static_cast<s32>(brick.GetDesignID());
    described->itemNos = brick.GetItemNos();
    for (const RefPointer<Part>& part : brick.GetParts())
    {
        const RefPointer<BrickPalette::Part> entry = Make<BrickPalette::Part>();
        entry->designID = part->GetDesignID();
        entry->materials = part->GetMaterials();
        entry->decorations = part->GetDecorations();
        described->parts.Append(entry);
    }
    // The key is made once the parts are filled in; without a database it keeps its initial value.
    if (database)
        described->MakeKey(described->key, *database, true);
    return Make<PrimitiveElementBrick>(&brick, described.Get());
}

} // namespace VARO
