#pragma once

#include "KIVLib/Commands/GroupSelectionCommand.h"

namespace VARO {

// Makes a new sub-group of the row's group holding the selected parts (whole bricks).
class AddSubGroupCommand : public GroupSelectionCommand
{
public:
    using GroupSelectionCommand::GroupSelectionCommand;

protected:
    void Apply(BrickConnectSceneControl& view, BrickGroup& group,
               const BasicArray<RefPointer<Part>>& selection) override;
};

} // namespace VARO
