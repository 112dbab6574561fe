#pragma once

#include "Base/Command.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"

namespace VARO {

// A command on the building view's selection, enabled exactly while the selection is not
// empty; it follows the view's notices, never polls.
class SelectionCommand : public Command, public BrickConnectSceneControlObserver
{
public:
    void FinalRelease() override;
    void UpdateCommandEnable() override;

    void OnSelectionEmptyChanged(bool empty) override;

    // Null once the view is gone.
    BrickConnectSceneControl* GetSceneControl() const { return GetSubject(); }

protected:
    explicit SelectionCommand(BrickConnectSceneControl* sceneControl);
};

} // namespace VARO
