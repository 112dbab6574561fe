#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/Commands/SelectionCommand.h"

namespace VARO {

class BricksClipBoard;

// "cut" (cut set) and "copy": the bricks of the selected parts go to the edit mode's
// clipboard as records; cut then removes them from the model, as one undo step. Enabled
// exactly while the view's selection is not empty.
class CutCommand : public SelectionCommand
{
public:
    CutCommand(BrickConnectSceneControl* sceneControl, BricksClipBoard* clipBoard, bool cut);

    void Do() override;

    bool IsCut() const { return cut; }

private:
    const bool cut;
    RefPointer<BricksClipBoard> clipBoard;
};

} // namespace VARO
