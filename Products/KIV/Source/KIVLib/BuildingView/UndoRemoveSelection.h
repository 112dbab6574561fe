#pragma once

#include "Base/BasicArray.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"
#include "KIVLib/Core/UndoAction.h"

namespace VARO {

class BrickConnectSceneControl;

// The undo of a removal: the same bricks return and their parts rejoin their groups.
// Making it takes the parts out of their groups: it is the removal's first step.
class UndoRemoveSelection : public UndoAction
{
public:
    UndoRemoveSelection(BrickConnectSceneControl* sceneControl, const BasicArray<RefPointer<Brick>>& bricks);

    void Execute() override;

    const BasicArray<RefPointer<Brick>>& GetBricks() const { return bricks; }

private:
    BrickConnectSceneControl* sceneControl;
    BasicArray<RefPointer<Brick>> bricks;
    BasicArray<Pair<RefPointer<Part>, RefPointer<BrickGroup>>> groupMemberships;
};

} // namespace VARO
