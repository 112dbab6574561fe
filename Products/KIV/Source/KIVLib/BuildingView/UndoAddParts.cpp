/*
 * Execute swaps memberships: it first records where the listed parts are now as a new step, then
 * restores the groups noted earlier.
 */
#include "KIVLib/BuildingView/UndoAddParts.h"

#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/UndoManager.h"

namespace VARO {

UndoAddParts::UndoAddParts(BrickConnectSceneControl* view) : sceneControl(view) {}

UndoAddParts::UndoAddParts(BrickConnectSceneControl* view, const BasicArray<RefPointer<Part>>& moved)
    : sceneControl(view)
{
    previousGroups.NoteCurrent(moved);
}

void UndoAddParts::Execute()
{
    Scene* scene = sceneControl ? sceneControl->GetScene() : nullptr;
    if (!scene)
        return;
    // The counter-step has to be made before Restore, because its constructor notes the parts'
    // current groups; made later, it would note the restored ones.
    if (UndoManager* undo = sceneControl->GetUndoManager())
        undo->Add(Make<UndoAddParts>(sceneControl, previousGroups.GetParts()).Get());
    previousGroups.Restore(*scene);
}

} // namespace VARO
