#pragma once

#include "KIVLib/Commands/GroupSelectionCommand.h"

namespace VARO {

// Moves the selected parts (whole bricks) that are nowhere in the row's group into it.
class AddPartsToGroupCommand : public GroupSelectionCommand
{
public:
    using GroupSelectionCommand::GroupSelectionCommand;

protected:
    void Apply(BrickConnectSceneControl& view, BrickGroup& group,
               const BasicArray<RefPointer<Part>>& selection) override;
};

} // namespace VARO
