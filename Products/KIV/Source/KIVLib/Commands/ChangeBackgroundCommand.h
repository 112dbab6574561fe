#pragma once

#include "Base/Command.h"

namespace VARO {

class BrickConnectSceneControl;

// Shows the next background of the building view's skybox; always enabled.
class ChangeBackgroundCommand : public Command
{
public:
    explicit ChangeBackgroundCommand(BrickConnectSceneControl* view);

    void Do() override;
    void UpdateCommandEnable() override;

private:
    BrickConnectSceneControl* sceneControl;
};

} // namespace VARO
