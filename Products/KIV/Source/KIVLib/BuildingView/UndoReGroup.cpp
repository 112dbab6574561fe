/*
 * Dissolves the held group again, after queuing the step that can rebuild it.
 */
#include "KIVLib/BuildingView/UndoReGroup.h"

#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/BuildingView/UndoUnGroup.h"

namespace VARO {

UndoReGroup::UndoReGroup(BrickConnectSceneControl* view, BrickGroup* reinserted)
    : sceneControl(view), group(reinserted)
{
}

void UndoReGroup::Execute()
{
    Scene* scene = sceneControl ? sceneControl->GetScene() : nullptr;
    if (!scene || !group)
        return;
    // UndoUnGroup reads the parent, parts and sub-groups in its constructor, so it has to be made
    // before RemoveBrickGroup takes the group apart.
    if (UndoManager* undo = sceneControl->GetUndoManager())
        undo->Add(Make<UndoUnGroup>(sceneControl, group.Get()).Get());
    scene->RemoveBrickGroup(group.Get());
}

} // namespace VARO
