/*
 * Collects the palette bricks that share one brick's design, hands them to the base panel to lay
 * out, and passes the item chosen there on to the observers.
 */
#include "KIVLib/Palettes/PaletteMaterialControl.h"

#include "KIVLib/Core/ApplicationServices.h"

namespace VARO {

PaletteMaterialControl::PaletteMaterialControl(ControlManager* owner, BrickConnectSceneManager* scenes,
                                               u32 spare, u32 columnCount)
    : MaterialControl(owner, scenes, spare, columnCount)
{
}

PaletteMaterialControl::~PaletteMaterialControl()
{
    palette = nullptr;
}

void PaletteMaterialControl::FinalRelease()
{
    // Observers are let go before the base class releases, so none of them stays attached to a
    // panel being torn down.
    Notifier<PaletteMaterialControlObserver>::DetachAllObservers();
    MaterialControl::FinalRelease();
}

bool PaletteMaterialControl::ShowBricksOfDesign(const BrickPalette::Brick* brick, const Vector2* rotation)
{
    ApplicationServices* application = ApplicationServices::Get();
    // A palette set through SetBrickPalette wins; otherwise the application's is looked up afresh
    // on each call and not kept.
    BrickPalette* source = palette ? palette.Get() : (application ? application->GetBrickPalette() : nullptr);
    if (!source || !brick)
        return false;
    BasicArray<RefPointer<BrickPalette::Brick>> variants;
    // Bricks of one design are neighbours in key order.
    for (auto it = source->GetBricksBegin(); it != source->GetBricksEnd(); ++it)
    {
        // For designs A, B, B, C and a brick of design B, this skips A, appends both B and stops
        // at C.
        if ((*it)->GetDesignID() == brick->GetDesignID())
            variants.Append(*it);
        else if (!variants.IsEmpty())
            break;
    }
    return SetBricks(variants, rotation, false);
}

void PaletteMaterialControl::OnItemChosen(BricksControl* item)
{
    Notifier<PaletteMaterialControlObserver>::Notify(&PaletteMaterialControlObserver::OnMaterialItemChosen,
                                                     item);
}

} // namespace VARO
