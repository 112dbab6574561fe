#pragma once

#include "Base/Command.h"
#include "Base/RefPointer.h"

namespace VARO {

class BrickConnectSceneControl;

// "invertSelection": selects exactly the parts that are not selected. Always enabled; a
// selection is no undo step and the current tool stays.
class InvertSelectionCommand : public Command
{
public:
    explicit InvertSelectionCommand(BrickConnectSceneControl* sceneControl);

    void Do() override;
    void UpdateCommandEnable() override;

private:
    RefPointer<BrickConnectSceneControl> sceneControl;
};

} // namespace VARO
