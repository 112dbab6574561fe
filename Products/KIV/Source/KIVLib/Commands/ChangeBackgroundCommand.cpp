/*
 * Asks the view for a skybox change on each run, provided the command is enabled and has a view.
 */
#include "KIVLib/Commands/ChangeBackgroundCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

ChangeBackgroundCommand::ChangeBackgroundCommand(BrickConnectSceneControl* view)
    : Command(true, false), sceneControl(view)
{
}

void ChangeBackgroundCommand::Do()
{
    if (GetEnable() && sceneControl)
        sceneControl->ChangeSkybox();
}

void ChangeBackgroundCommand::UpdateCommandEnable()
{
    // Holds even without a view, which is why Do tests the pointer itself.
    SetEnable(true);
}

} // namespace VARO
