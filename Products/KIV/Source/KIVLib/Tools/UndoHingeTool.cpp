/*
 * Puts elements back where they stood before one hinge edit. The constructor records the
 * transforms and a snapshot, and Commit later drops the snapshot and narrows the transforms.
 * Execute works before and after Commit, but tells the tool only while the action still points to
 * it.
 */
#include "KIVLib/Tools/UndoHingeTool.h"

#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Tools/HingeTool.h"

namespace VARO {

UndoHingeTool::UndoHingeTool(BrickConnectSceneControl* view, HingeTool* owner) : sceneControl(view), tool(owner)
{
    if (!sceneControl)
        return;
    BrickConnectSceneControl::ElementTransforms all;
    sceneControl->GetElementTransforms(all);
    KeepElementsOf(all);
    startTransforms = all;
    sceneControl->CreateMoveSnapshot(moveSnapshot);
}

UndoHingeTool::~UndoHingeTool()
{
    // Commit, Execute and ForgetTool clear the pointer, so only an action still tied to its tool
    // reports here.
    if (tool)
        tool->ForgetOpenEdit(this);
}

void UndoHingeTool::KeepElementsOf(const BrickConnectSceneControl::ElementTransforms& pairs)
{
    keptElements.Clear();
    for (const Pair<PrimitiveElement*, Matrix3D>& pair : pairs)
        keptElements.Append(RefPointer<PrimitiveElement>(pair.first));
}

void UndoHingeTool::Execute()
{
    if (sceneControl)
    {
        // The snapshot comes first while it is held; after Commit the transforms are what is left
        // to restore from.
        if (moveSnapshot)
            sceneControl->ApplyMoveSnapshot(moveSnapshot.Get(), true);
        else if (!startTransforms.IsEmpty())
            sceneControl->SetElementTransforms(startTransforms, true);
    }
    if (HingeTool* owner = tool)
    {
        // Cleared before the call, so that neither a nested Execute nor the destructor notifies
        // the tool a second time.
        tool = nullptr;
        owner->OnOpenEditUndone(this);
    }
}

void UndoHingeTool::Commit()
{
    tool = nullptr;
    moveSnapshot = nullptr;
    BrickConnectSceneControl::ElementTransforms moved;
    if (sceneControl)
        sceneControl->GetElementTransformsOf(startTransforms, moved);
    if (moved.IsEmpty())
    {
        // Emptied before leaving the history, because this object may be gone afterwards.
        startTransforms.Clear();
        keptElements.Clear();
        LeaveHistory();
        return;
    }
    startTransforms = moved;
    KeepElementsOf(moved);
}

// Only this action leaves: another edit may have become the newest meanwhile.
void UndoHingeTool::LeaveHistory()
{
    if (sceneControl && sceneControl->GetUndoManager())
        sceneControl->GetUndoManager()->RemoveAction(this);
}

} // namespace VARO
