#pragma once

#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "KIVLib/Modes/ModeNavigationCommand.h"

namespace VARO {

class BrickConnectSceneControl;

// Switches to a building-guide mode. Besides the navigation rule it needs a model to
// guide through: enabled exactly when the target mode is set, is not current, and the
// building view's scene holds bricks.
class BGModeCommand : public ModeNavigationCommand, public BrickConnectSceneControlObserver
{
public:
    BGModeCommand(Mode* buildingGuideMode, BrickConnectSceneControl* view);

    void FinalRelease() override;
    void UpdateCommandEnable() override;

    // Leaving the building guide enables the command only when there is a model to guide
    // through.
    void OnModeExited(Mode* mode) override;

    // BrickConnectSceneControlObserver: the model changed.
    void OnElementsMoved() override;
    void OnElementsChanged() override;

    // The view is observed, not kept: null once it is gone.
    BrickConnectSceneControl* GetSceneControl() const { return BrickConnectSceneControlObserver::GetSubject(); }

private:
    bool SceneHasBricks() const;
};

} // namespace VARO
