#include "KIVLib/Modes/ToggleDoCanConnectPhysicsTestCommand.h"

#include "KIVLib/Application/BrickConnectSceneControl.h"

namespace VARO {

ToggleDoCanConnectPhysicsTestCommand::ToggleDoCanConnectPhysicsTestCommand(BrickConnectSceneControl* view)
    : Command(true, false), sceneControl(view)
{
}

void ToggleDoCanConnectPhysicsTestCommand::Do()
{
    testEnabled = !testEnabled;
    // The scene's own switch of its placement collision test takes the value here once
    // the scene has one.
}

} // namespace VARO
