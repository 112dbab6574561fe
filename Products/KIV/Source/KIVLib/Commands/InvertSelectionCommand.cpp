/*
 * Takes all parts of the scene, removes the selected ones and makes the remainder the new
 * selection. With parts A, B and C and B selected, A and C result.
 */
#include "KIVLib/Commands/InvertSelectionCommand.h"

#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

InvertSelectionCommand::InvertSelectionCommand(BrickConnectSceneControl* view)
    : Command(false, false), sceneControl(view)
{
    UpdateCommandEnable();
}

void InvertSelectionCommand::Do()
{
    if (!sceneControl || !sceneControl->GetScene())
        return;
    BasicArray<RefPointer<Part>> inverted;
    sceneControl->GetScene()->GetParts(inverted);
    // The view's selection is replaced only after this loop has finished reading it.
    for (const RefPointer<Part>& selected : sceneControl->GetSelection())
        inverted.RemoveUnordered(selected);
    sceneControl->SetSelection(inverted);
}

void InvertSelectionCommand::UpdateCommandEnable()
{
    SetEnable(true);
}

} // namespace VARO
