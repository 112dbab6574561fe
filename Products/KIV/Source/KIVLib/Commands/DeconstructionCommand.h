#pragma once

#include "Base/Command.h"
#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "KIVLib/BuildingView/FallingBricksObserver.h"

namespace VARO {

class BrickConnectSceneControl;
class FallingBricks;
class Render;
class SimpleSound;

// The view mode's show: the model bursts apart with an explosion and its bricks fly back
// one after another. It moves stand-ins of the bricks, so the model and the undo history
// stay as they are. Enabled while the model holds bricks.
class DeconstructionCommand : public Command,
                              public FallingBricksObserver,
                              public PreferencesObserver,
                              private BrickConnectSceneControlObserver
{
public:
    DeconstructionCommand(BrickConnectSceneControl* view, Render* renderer);

    void Do() override;
    void UpdateCommandEnable() override;
    void FinalRelease() override;

    void OnFallingBricksStopped(const BasicArray<RefPointer<ConceptBrick>>& bricks, bool reverse) override;
    void OnPreferenceChanged(const String& key) override;

    // Ends either phase; the real bricks show again.
    void StopAnimations();

    FallingBricks* GetFallAnimation() const { return fall.Get(); }
    FallingBricks* GetRebuildAnimation() const { return rebuild.Get(); }
    SimpleSound* GetExplosionSound() const { return explosion.Get(); }

private:
    void OnConnect(BrickConnectSceneControl* view) override;
    void OnElementsChanged() override;
    void LoadExplosionSound();

    BrickConnectSceneControl* sceneControl;
    RefPointer<FallingBricks> fall;
    RefPointer<FallingBricks> rebuild;
    RefPointer<SimpleSound> explosion;
};

} // namespace VARO
