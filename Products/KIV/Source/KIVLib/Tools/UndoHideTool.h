#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Connectivity/Brick.h"
#include "KIVLib/Core/UndoAction.h"

namespace VARO {

class BrickConnectSceneControl;

// One hiding or showing of bricks on the building view. Executing it hides the bricks
// (hide) or shows them again, and first records the opposite step, so that undo and redo
// alternate for as long as the history keeps it.
class UndoHideTool : public UndoAction
{
public:
    // The view outlives every step of its history; not counted. The bricks are.
    UndoHideTool(BrickConnectSceneControl* view, const BasicArray<RefPointer<Brick>>& bricks, bool hide);

    void Execute() override;

    const BasicArray<RefPointer<Brick>>& GetBricks() const { return bricks; }
    bool IsHide() const { return hide; }

private:
    BasicArray<RefPointer<Brick>> bricks;
    BrickConnectSceneControl* view;
    bool hide;
};

} // namespace VARO
