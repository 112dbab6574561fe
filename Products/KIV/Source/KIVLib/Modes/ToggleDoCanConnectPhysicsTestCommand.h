#pragma once

#include "Base/Command.h"

namespace VARO {

class BrickConnectSceneControl;

// A developer switch: the scene's collision test of bricks being placed, on or off. The
// state lives in the command, not in its toggled flag.
class ToggleDoCanConnectPhysicsTestCommand : public Command
{
public:
    // The view is not counted: it outlives the edit mode's commands.
    explicit ToggleDoCanConnectPhysicsTestCommand(BrickConnectSceneControl* view);

    void Do() override;
    bool IsTestEnabled() const { return testEnabled; }

private:
    BrickConnectSceneControl* sceneControl;
    // The scene's own default.
    bool testEnabled = true;
};

} // namespace VARO
