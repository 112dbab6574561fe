/*
 * Flips a flag kept in the command and copies it to the view's current scene; without a view or
 * scene only the flag changes.
 */
#include "KIVLib/Modes/ToggleDoCanConnectPhysicsTestCommand.h"

#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

ToggleDoCanConnectPhysicsTestCommand::ToggleDoCanConnectPhysicsTestCommand(BrickConnectSceneControl* view)
    : Command(true, false), sceneControl(view)
{
}

void ToggleDoCanConnectPhysicsTestCommand::Do()
{
    testEnabled = !testEnabled;
    if (Scene* scene = sceneControl ? sceneControl->GetScene() : nullptr)
        scene->collisionTestEnabled = testEnabled;
}

} // namespace VARO
