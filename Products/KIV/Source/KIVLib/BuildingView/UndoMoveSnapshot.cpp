/*
 * Pairs elements with world transforms, either given or read from the scene, and on execution
 * sends them to the view in one call.
 */
#include "KIVLib/BuildingView/UndoMoveSnapshot.h"

#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

UndoMoveSnapshot::UndoMoveSnapshot(BrickConnectSceneControl* view, const ElementTransforms& pairs, bool capture)
    : sceneControl(view)
{
    // Without a scene, a requested capture falls back to the transforms passed in.
    Scene* scene = view ? view->GetScene() : nullptr;
    if (capture && scene)
        scene->RefreshElementTransformations(pairs, transforms);
    else
        transforms = pairs;
    // Has to follow the filling of transforms, since the references are taken from that list.
    HoldElements();
}

void UndoMoveSnapshot::HoldElements()
{
    heldElements.Reserve(transforms.GetSize());
    for (const Pair<PrimitiveElement*, Matrix3D>& pair : transforms)
        heldElements.Append(RefPointer<PrimitiveElement>(pair.first));
}

void UndoMoveSnapshot::Execute()
{
    if (sceneControl)
        sceneControl->SetElementTransforms(transforms, true);
}

} // namespace VARO
