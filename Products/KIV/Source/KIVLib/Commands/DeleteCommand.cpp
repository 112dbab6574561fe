/*
 * Deletes the view's selection and, when that leaves the scene empty, resets the camera; without a
 * view it does nothing.
 */
#include "KIVLib/Commands/DeleteCommand.h"

#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

DeleteCommand::DeleteCommand(BrickConnectSceneControl* sceneControl) : SelectionCommand(sceneControl) {}

void DeleteCommand::Do()
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (!view)
        return;
    view->DeleteSelection();
    if (view->GetScene() && view->GetScene()->IsEmpty())
        view->ResetCamera();
}

} // namespace VARO
