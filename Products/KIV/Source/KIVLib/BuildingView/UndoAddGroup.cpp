#include "KIVLib/BuildingView/UndoAddGroup.h"

#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/BuildingView/UndoUnGroup.h"

namespace VARO {

UndoAddGroup::UndoAddGroup(BrickConnectSceneControl* view, const BasicArray<RefPointer<Part>>& grouped)
    : sceneControl(view)
{
    previousGroups.NoteCurrent(grouped);
}

void UndoAddGroup::Execute()
{
    Scene* scene = sceneControl ? sceneControl->GetScene() : nullptr;
    if (!scene || !group)
        return;
    // Taken while the group still holds the grouped parts, so that redo puts them back in.
    if (UndoManager* undo = sceneControl->GetUndoManager())
        undo->Add(Make<UndoUnGroup>(sceneControl, group.Get()).Get());
    Scene::UpdateScope update(scene);
    previousGroups.Restore(*scene);
    scene->RemoveBrickGroup(group.Get());
}

} // namespace VARO
