#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Connectivity/Brick.h"
#include "KIVLib/Core/UndoAction.h"

namespace VARO {

class BrickConnectSceneControl;

// The undo of bricks entering the model: they leave it again, and the removal records
// the step that brings the same brick objects back.
class UndoInsertSelection : public UndoAction
{
public:
    UndoInsertSelection(BrickConnectSceneControl* sceneControl, const BasicArray<RefPointer<Brick>>& bricks);

    void Execute() override;

    const BasicArray<RefPointer<Brick>>& GetBricks() const { return bricks; }

private:
    BrickConnectSceneControl* sceneControl;
    BasicArray<RefPointer<Brick>> bricks;
};

} // namespace VARO
