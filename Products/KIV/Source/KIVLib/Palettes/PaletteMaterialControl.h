#pragma once

#include "Base/Notifier.h"
#include "KIVLib/Palettes/MaterialControl.h"
#include "KIVLib/Palettes/PaletteMaterialControlObserver.h"

namespace VARO {

// The brick palette's colour-variant panel: every palette brick of one design, opened by a
// material picker over its item; a click on a variant is told to the observers.
class PaletteMaterialControl : public MaterialControl, public Notifier<PaletteMaterialControlObserver>
{
public:
    PaletteMaterialControl(ControlManager* owner, BrickConnectSceneManager* scenes, u32 spare,
                           u32 columnCount);
    ~PaletteMaterialControl() override;

    void FinalRelease() override;

    // Every brick of the brick's design in the current bucket of the palette shown (the
    // application's until one is given).
    bool ShowBricksOfDesign(const BrickPalette::Brick* brick, const Vector2* rotation);
    // The brick palette control hands over the palette it shows.
    void SetBrickPalette(BrickPalette* shown) { palette = shown; }
    void OnItemChosen(BricksControl* item) override;

    using Control::AddObserver;
    using Control::RemoveObserver;
    using Notifier<PaletteMaterialControlObserver>::AddObserver;
    using Notifier<PaletteMaterialControlObserver>::RemoveObserver;

private:
    RefPointer<BrickPalette> palette;
};

} // namespace VARO
