/*
 * Passes a scene's designs and materials on to the lazy-load data, or does nothing for a null
 * scene. The other two queries ignore their arguments and return empty results.
 */
#include "KIVLib/Application/KIVUtilities.h"

#include "Connectivity/ModelIO/LazyLoadData.h"

namespace VARO {

RefPointer<BrickPalette::Brick> KIVUtilities::CreatePaletteBrick(const StorageScene2::Brick&, BrickDatabase*)
{
    return RefPointer<BrickPalette::Brick>();
}

void KIVUtilities::CollectDesignsAndMaterials(Scene* scene, LazyLoadData& data)
{
    if (scene)
        data.CollectDesignsAndMaterials(*scene);
}

String KIVUtilities::GetModelBrickDescription(BrickDatabase*, const StorageScene2::Brick&)
{
    return String();
}

} // namespace VARO
