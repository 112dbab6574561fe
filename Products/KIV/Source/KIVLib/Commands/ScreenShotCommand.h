#pragma once

#include "Base/Command.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"

namespace VARO {

class RenderQueue;

// Asks for a file name and writes the building view, as the user sees it, as a PNG file.
// Enabled while the view holds at least one brick.
class ScreenShotCommand : public Command, private BrickConnectSceneControlObserver
{
public:
    explicit ScreenShotCommand(BrickConnectSceneControl* view);

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override;

    // Without a queue the picture is the view's own drawing; with one it is drawn from
    // that queue with the view's camera.
    void SaveScreenShot(RenderQueue* queue);

private:
    // BrickConnectSceneControlObserver.
    void OnConnect(BrickConnectSceneControl* view) override;
    void OnElementsChanged() override;
};

} // namespace VARO
