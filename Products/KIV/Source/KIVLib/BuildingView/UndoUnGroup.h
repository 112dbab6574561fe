#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"
#include "KIVLib/Core/UndoAction.h"

namespace VARO {

class BrickConnectSceneControl;

// The undo of dissolving a group: the same group object returns under its parent with its
// parts and sub-groups.
class UndoUnGroup : public UndoAction
{
public:
    // Notes the group's parent, parts and sub-groups as they are now.
    UndoUnGroup(BrickConnectSceneControl* sceneControl, BrickGroup* group);

    void Execute() override;

    BrickGroup* GetGroup() const { return group.Get(); }

private:
    BrickConnectSceneControl* sceneControl;
    RefPointer<BrickGroup> group;
    RefPointer<BrickGroup> parentGroup;
    BasicArray<RefPointer<Part>> parts;
    BasicArray<RefPointer<BrickGroup>> childGroups;
};

} // namespace VARO
