#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"
#include "KIVLib/BuildingView/PartGroupMemberships.h"
#include "KIVLib/Core/UndoAction.h"

namespace VARO {

class BrickConnectSceneControl;

// Moves parts back into the groups they were in, each its own; its undo notes the groups
// they are in at that moment.
class UndoAddParts : public UndoAction
{
public:
    // Empty: the group edit appends what it moves.
    explicit UndoAddParts(BrickConnectSceneControl* sceneControl);
    // Notes each part with its present group.
    UndoAddParts(BrickConnectSceneControl* sceneControl, const BasicArray<RefPointer<Part>>& parts);

    void Execute() override;

    BasicArray<RefPointer<Part>>& GetParts() { return previousGroups.GetParts(); }
    BasicArray<RefPointer<BrickGroup>>& GetPreviousGroups() { return previousGroups.GetGroups(); }

private:
    BrickConnectSceneControl* sceneControl;
    PartGroupMemberships previousGroups;
};

} // namespace VARO
