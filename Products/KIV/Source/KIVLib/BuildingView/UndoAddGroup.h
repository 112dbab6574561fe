#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"
#include "KIVLib/BuildingView/PartGroupMemberships.h"
#include "KIVLib/Core/UndoAction.h"

namespace VARO {

class BrickConnectSceneControl;

// The undo of a new group: each part goes back to the group it was in before, then the
// new group dissolves. Its own undo reinserts that same group object.
class UndoAddGroup : public UndoAction
{
public:
    // Notes each part with its present group (or none).
    UndoAddGroup(BrickConnectSceneControl* sceneControl, const BasicArray<RefPointer<Part>>& parts);

    void SetGroup(BrickGroup* newGroup) { group = newGroup; }
    BrickGroup* GetGroup() const { return group.Get(); }

    void Execute() override;

private:
    BrickConnectSceneControl* sceneControl;
    RefPointer<BrickGroup> group;
    PartGroupMemberships previousGroups;
};

} // namespace VARO
