#pragma once

#include "Base/Command.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"

namespace VARO {

// "selectAll": makes the default tool current, then selects every part of the model.
// Enabled while the model holds bricks. A selection is no undo step.
class SelectAllCommand : public Command, public BrickConnectSceneControlObserver
{
public:
    explicit SelectAllCommand(BrickConnectSceneControl* sceneControl);

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override;

    void OnConnect(BrickConnectSceneControl* sceneControl) override;
    void OnElementsChanged() override;
};

} // namespace VARO
