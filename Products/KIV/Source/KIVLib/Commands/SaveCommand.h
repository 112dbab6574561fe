#pragma once

#include "Base/Command.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"

namespace VARO {

// Saves the model under its file name (or asks for one). Enabled while the building view
// has unsaved changes and, as of the last change of its bricks, is not empty.
class SaveCommand : public Command, private BrickConnectSceneControlObserver
{
public:
    explicit SaveCommand(BrickConnectSceneControl* view);

    void FinalRelease() override;
    // Not guarded by the enabled flag; the application decides whether there is anything to save.
    void Do() override;
    void UpdateCommandEnable() override;

    BrickConnectSceneControl* GetView() const { return BrickConnectSceneControlObserver::GetSubject(); }

private:
    // BrickConnectSceneControlObserver.
    void OnElementsChanged() override;
    void OnModifiedChanged(bool modified) override;
};

} // namespace VARO
