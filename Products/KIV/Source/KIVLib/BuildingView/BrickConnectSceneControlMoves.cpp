/*
 * Reads and changes where elements stand in the building view. Moves take two forms: pairs of
 * element and matrix that the scene applies, and physics snapshots of rigid bodies that the
 * physics scene restores. Either way an undo step can be recorded, and it is added before anything
 * moves, while the old placement can still be read. The wire flag setter at the end stands apart
 * and only touches per-brick drawing state.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/HingedElement.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/BuildingView/UndoMoveSnapshot.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"
#include "PhysicsInterfaces/PhysicsSnapshot.h"

namespace VARO {

void BrickConnectSceneControl::GetElementTransforms(ElementTransforms& out)
{
    out.Clear();
    if (scene)
        scene->GetAllElementTransformations(out);
}

// Unlike GetElementTransforms, this does not clear out first, and without a scene it leaves out
// untouched.
void BrickConnectSceneControl::GetElementTransformsOf(const ElementTransforms& recorded, ElementTransforms& out)
{
    if (scene)
        scene->CollectMovedElements(recorded, out, nullptr);
}

void BrickConnectSceneControl::SetElementTransforms(const ElementTransforms& pairs, bool record)
{
    if (!scene)
        return;
    // An undo step may outlive its elements' stay in the model: only those still placed
    // here can move.
    ElementTransforms placed;
    placed.Reserve(pairs.GetSize());
    for (const Pair<PrimitiveElement*, Matrix3D>& pair : pairs)
    {
        if (pair.first && pair.first->GetScene() == scene.Get())
            placed.Append(pair);
    }
    // A step whose elements all left the model moves nothing and has no inverse.
    if (placed.IsEmpty() && !pairs.IsEmpty())
        return;
    // The step gets the target transforms of the elements that passed the filter, whereas
    // ApplyMoveSnapshot hands over the current ones and passes false.
    if (record && undoManager)
        undoManager->Add(Make<UndoMoveSnapshot>(this, placed, true).Get());
    scene->MoveElements(placed);
    UpdateSelectionOutline();
    InvalidateView();
}

// The snapshot ends up null when there is no scene, no content or no physics scene. Rigid elements
// without a physics body are left out, so it may cover fewer bodies than the model has rigid
// elements.
void BrickConnectSceneControl::CreateMoveSnapshot(InterfacePointer<PhysicsSnapshot>& snapshot)
{
    snapshot = nullptr;
    if (!scene || scene->IsEmpty() || !scene->GetPhysicsScene())
        return;
    BasicArray<BaseBrickPhysicsRigidElement*> bodies;
    bodies.Reserve(256);
    for (const RefPointer<HingedElement>& hinged : scene->GetHingedElements())
    {
        for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
        {
            if (BaseBrickPhysicsRigidElement* body = rigid->GetPhysicsElement())
                bodies.Append(body);
        }
    }
    snapshot = InterfacePointer<PhysicsSnapshot>::Adopt(
        scene->GetPhysicsScene()->CreateSnapshot(bodies.GetData(), bodies.GetSize()));
}

void BrickConnectSceneControl::ApplyMoveSnapshot(PhysicsSnapshot* snapshot, bool record)
{
    if (!scene || !snapshot || snapshot->GetCount() == 0 || !scene->GetPhysicsScene())
        return;
    if (record && undoManager)
    {
        BasicArray<PrimitiveElement*> elements;
        for (u32 i = 0; i < snapshot->GetCount(); ++i)
        {
            // Undo works on primitive elements while the snapshot holds bodies, so each body is
            // followed to its rigid element and from there down to the elements it carries.
            BaseBrickPhysicsRigidElement* body = snapshot->GetElement(i);
            // A rigid element that was dissolved since clears its body's owner.
            auto* rigid = body ? static_cast<RigidElement*>(body->GetOwner()) : nullptr;
            if (!rigid)
                continue;
            for (const RefPointer<PrimitiveRigidElement>& primitiveRigid : rigid->GetPrimitiveRigidElements())
            {
                for (const RefPointer<PrimitiveElement>& element : primitiveRigid->GetPrimitiveElements())
                    elements.Append(element.Get());
            }
        }
        // Must be read before RestoreSnapshot, which overwrites the placement that undo has to
        // bring back.
        ElementTransforms before;
        scene->GetElementTransformations(elements, before);
        undoManager->Add(Make<UndoMoveSnapshot>(this, before, false).Get());
    }
    scene->GetPhysicsScene()->RestoreSnapshot(snapshot);
    scene->NotifyElementsMoved();
}

void BrickConnectSceneControl::SetWireDataFlagOf(const BasicArray<RefPointer<PrimitiveElement>>& elements, bool shown)
{
    for (const RefPointer<PrimitiveElement>& element : elements)
    {
        Part* part = element ? element->GetPart() : nullptr;
        Brick* brick = part ? part->GetBrick() : nullptr;
        if (!brick || !scene || !scene->IsWireDesign(brick->GetDesignID()))
            continue;
        // The flag is kept per brick, so one listed element switches the wires of its whole brick,
        // and a repeated brick just gets the same value again. Bricks without an entry are
        // skipped; none is created.
        if (RefPointer<WireData>* wire = wireData.Lookup(brick))
            (*wire)->shown = shown;
    }
}

} // namespace VARO
