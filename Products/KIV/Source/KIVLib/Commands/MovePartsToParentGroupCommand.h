#pragma once

#include "KIVLib/Commands/GroupSelectionCommand.h"

namespace VARO {

// Moves the selected parts (whole bricks) that lie somewhere in the row's group out to its
// parent group (out of every group for a top-level group).
class MovePartsToParentGroupCommand : public GroupSelectionCommand
{
public:
    using GroupSelectionCommand::GroupSelectionCommand;

protected:
    void Apply(BrickConnectSceneControl& view, BrickGroup& group,
               const BasicArray<RefPointer<Part>>& selection) override;
};

} // namespace VARO
