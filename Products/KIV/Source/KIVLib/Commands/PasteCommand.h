#pragma once

#include "Base/Command.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerObserver.h"
#include "KIVLib/Core/BricksClipBoardObserver.h"
#include "KIVLib/Core/BrickPaletteObserver.h"

namespace VARO {

class BricksClipBoard;
class BrickConnectSceneManager;
class ClickStickTool;

// "paste": hands the clipboard's brick records to the click-and-stick tool, which the user
// places them with; the tool records the undo step. Enabled while the clipboard holds
// bricks and the scene manager serves a building view with a palette.
class PasteCommand : public Command,
                     public BricksClipBoardObserver,
                     public BrickPaletteObserver,
                     public BrickConnectSceneManagerObserver
{
public:
    PasteCommand(BrickConnectSceneManager* sceneManager, ClickStickTool* tool, BricksClipBoard* clipBoard);

    void FinalRelease() override;
    // Does nothing while disabled.
    void Do() override;
    void UpdateCommandEnable() override;

    void OnConnect(BricksClipBoard* clipBoard) override;
    void OnDisconnect(BricksClipBoard* clipBoard) override;
    void OnClipBoardChanged(bool empty) override;
    void OnConnect(BrickPalette* palette) override;
    void OnDisconnect(BrickPalette* palette) override;
    void OnConnect(BrickConnectSceneManager* sceneManager) override;
    void OnDisconnect(BrickConnectSceneManager* sceneManager) override;
    void OnSceneControlChanged(BrickConnectSceneControl* previous, BrickConnectSceneControl* current) override;

private:
    void FollowPaletteOf(BrickConnectSceneControl* sceneControl);

    RefPointer<ClickStickTool> tool;
};

} // namespace VARO
