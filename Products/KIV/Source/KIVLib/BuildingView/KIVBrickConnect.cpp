/*
 * Supplies KIVBrick and KIVPart objects where a Brick or a Part is asked for.
 */
#include "KIVLib/BuildingView/KIVBrickConnect.h"

#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/BuildingView/KIVPart.h"

namespace VARO {

Brick* KIVBrickConnect::CreateBrick(u32 designID)
{
    return new KIVBrick(designID);
}

Part* KIVBrickConnect::CreatePart(Primitive* primitive)
{
    return new KIVPart(primitive, sceneManager);
}

Brick* KIVBrickConnect::CloneBrick(Brick* brick)
{
    auto* clone = new KIVBrick(brick->GetDesignID());
    // Only a KIVBrick has a palette brick to share; any other original passes on just its design
    // ID.
    if (auto* original = dynamic_cast<KIVBrick*>(brick))
        clone->SharePaletteBrick(original->GetPaletteBrick());
    return clone;
}

} // namespace VARO
