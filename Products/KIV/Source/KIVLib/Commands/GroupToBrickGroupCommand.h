#pragma once

#include "KIVLib/Commands/SelectionCommand.h"

namespace VARO {

// "groupBricks": the selected parts' bricks become a new top-level group, as one undo
// step. Enabled while something is selected.
class GroupToBrickGroupCommand : public SelectionCommand
{
public:
    explicit GroupToBrickGroupCommand(BrickConnectSceneControl* sceneControl);

    void Do() override;
};

} // namespace VARO
