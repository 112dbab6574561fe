#pragma once

#include "Base/Command.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"

#include <vector>

namespace VARO {

class Window;

// Renders a square picture of the whole model, at most 2048 pixels a side and a multiple
// of 16, and prints it on one page, as large as the printable area's shorter side, in its
// top-left corner. Enabled while the building view holds at least one brick.
class PrintCommand : public Command, private BrickConnectSceneControlObserver
{
public:
    static constexpr float kMaximumSide = 2048.0f;

    PrintCommand(Window* mainWindow, BrickConnectSceneControl* view);

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override;

    // The picture's side for a window whose content area is width by height points; 0
    // when it is too small to print.
    static u32 GetPictureSide(float width, float height);
    // The printed picture: the whole model framed in a square of side pixels, as red,
    // green, blue rows of exactly 3 x side bytes, top row first; false when it was not drawn.
    static bool RenderPicture(BrickConnectSceneControl& view, u32 side, std::vector<u8>& pixels);

private:
    // BrickConnectSceneControlObserver.
    void OnElementsChanged() override;

    RefPointer<Window> window;
    BrickConnectSceneControl* sizeSource;
};

} // namespace VARO
