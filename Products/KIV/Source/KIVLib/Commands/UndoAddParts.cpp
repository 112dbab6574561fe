/*
 * Puts parts back into the groups they had when the step was made, and records the opposite step
 * so the move can be reversed again. The two lists run in parallel: previousGroups[i] belongs to
 * parts[i].
 */
#include "KIVLib/Commands/UndoAddParts.h"

#include "Connectivity/Scene.h"
#include "KIVLib/Application/BrickConnectSceneControl.h"
#include "KIVLib/Commands/UndoManager.h"

namespace VARO {

UndoAddParts::UndoAddParts(BrickConnectSceneControl* view) : sceneControl(view) {}

UndoAddParts::UndoAddParts(BrickConnectSceneControl* view, const BasicArray<RefPointer<Part>>& moved)
    : sceneControl(view), parts(moved)
{
    previousGroups.Reserve(parts.GetSize());
    for (const RefPointer<Part>& part : parts)
        previousGroups.Append(RefPointer<BrickGroup>(part->GetGroup()));
}

void UndoAddParts::Execute()
{
    Scene* scene = sceneControl ? sceneControl->GetScene() : nullptr;
    if (!scene || parts.GetSize() != previousGroups.GetSize())
        return;
    // Built before the regrouping, because the constructor reads the parts' present groups: parts
    // from G1 and G2, now in G3, give a step holding G3 twice.
    if (UndoManager* undo = sceneControl->GetUndoManager())
        undo->Add(Make<UndoAddParts>(sceneControl, parts).Get());
    BasicArray<BrickGroup*> former;
    former.Reserve(previousGroups.GetSize());
    for (const RefPointer<BrickGroup>& previous : previousGroups)
        former.Append(previous.Get());
    Scene::UpdateScope update(scene);
    scene->SetPartGroups(parts, former);
}

} // namespace VARO
