#pragma once

#include "KIVLib/Commands/SelectionCommand.h"

namespace VARO {

// "delete": removes the bricks of the selected parts as one undo step; when the model is
// empty afterwards the camera goes back to its start. Enabled while something is selected.
class DeleteCommand : public SelectionCommand
{
public:
    explicit DeleteCommand(BrickConnectSceneControl* sceneControl);

    void Do() override;
};

} // namespace VARO
