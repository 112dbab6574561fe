#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/Commands/SelectionCommand.h"

namespace VARO {

class BrickGroupControl;

// A command of a group-tree row: one of the building view's group operations on the view's
// selection (extended there to whole bricks) and the row's group, which is always read from
// the row's picture. Enabled exactly while the selection holds a part; it says nothing about
// the group. The view records the undo step.
class GroupSelectionCommand : public SelectionCommand
{
public:
    enum Operation
    {
        // A new sub-group of the row's group holding the selection.
        AddSubGroup,
        // The selected parts that are nowhere in the group move into it.
        AddPartsToGroup,
        // The selected parts that are somewhere in the group move to its parent group (out
        // of every group for a top-level group).
        MovePartsToParentGroup,
    };

    GroupSelectionCommand(Operation operation, BrickConnectSceneControl* view, BrickGroupControl* picture);
    ~GroupSelectionCommand() override;

    // Nothing without a view or a group.
    void Do() override;

    BrickGroupControl* GetPicture() const { return picture.Get(); }

private:
    const Operation operation;
    RefPointer<BrickGroupControl> picture;
};

// The three commands as distinct types with their own names.
template <GroupSelectionCommand::Operation kind>
class GroupSelectionCommandOf : public GroupSelectionCommand
{
public:
    GroupSelectionCommandOf(BrickConnectSceneControl* view, BrickGroupControl* groupPicture)
        : GroupSelectionCommand(kind, view, groupPicture)
    {
    }
};

using AddSubGroupCommand = GroupSelectionCommandOf<GroupSelectionCommand::AddSubGroup>;
using AddPartsToGroupCommand = GroupSelectionCommandOf<GroupSelectionCommand::AddPartsToGroup>;
using MovePartsToParentGroupCommand = GroupSelectionCommandOf<GroupSelectionCommand::MovePartsToParentGroup>;

} // namespace VARO
