#pragma once

#include "Base/Command.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"

namespace VARO {

// Writes the model to a file of any format without making it the document. Enabled while
// the building view holds at least one brick.
class ExportCommand : public Command, private BrickConnectSceneControlObserver
{
public:
    explicit ExportCommand(BrickConnectSceneControl* view);

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override;

private:
    // BrickConnectSceneControlObserver.
    void OnElementsChanged() override;
};

} // namespace VARO
