#pragma once

#include "Base/RefPointer.h"
#include "Connectivity/BrickGroup.h"
#include "KIVLib/Core/UndoAction.h"

namespace VARO {

class BrickConnectSceneControl;

// The undo of putting a dissolved group back: it dissolves again.
class UndoReGroup : public UndoAction
{
public:
    UndoReGroup(BrickConnectSceneControl* sceneControl, BrickGroup* group);

    void Execute() override;

private:
    BrickConnectSceneControl* sceneControl;
    RefPointer<BrickGroup> group;
};

} // namespace VARO
