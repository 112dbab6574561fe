/*
 * Moves elements to new world transformations, hands them to another scene, and sets up the
 * physics solver that draws two connection fields together. A move runs through
 * CollectMovedElements, which drops what already stands at its target, then PlaceElements, which
 * detaches the elements, can test them for collisions and inserts them again one by one. When
 * PlaceElements returns false, the elements it took out are still out of the structure, so its
 * caller has to place them elsewhere or pass them to ReinsertDetached. Callers hold their own
 * UpdateScope around these steps, so that observers hear of one change.
 */
#include "Base/TraceHook.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "Connectivity/Brick.h"
#include "Connectivity/CanConnectPhysicsCollisionCallbackHelper.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/MoveTogetherSolverContext.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "PhysicsInterfaces/AnchorPhysicsSolver.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/MoveTogetherPhysicsSolver.h"

#include <unordered_set>

namespace VARO {

namespace {

// Contacts at connecting grid points and within one part are allowed.
class PlacementCollisions final : public CanConnectPhysicsCollisionCallbackHelper
{
};

// A field's frame in its rigid element's coordinates: its axis (y) and its point.
struct FieldFrame
{
    Vector3 axis;
    Vector3 point;
    // The grid's first axis, for fields that connect only at quarter turns; else zero.
    Vector3 gridAxis;
};

FieldFrame FrameInRigidElement(const Scene::MoveTogetherTarget& target)
{
    // The rightmost factor applies first: offset, field, element, primitive rigid element. The
    // body's world transformation is left out, so the frame stays valid while the body moves.
    const Matrix3D frame = target.element->GetPrimitiveRigidElement()->GetTransformation() *
                           target.element->GetStoredTransformation() * target.field->GetTransformation() *
                           target.offset;
    const Vector3 gridAxis =
        target.field->GetKind() == ConnectionFieldKind::Planar ? Vector3(1, 0, 0).GetRotated(frame) : Vector3();
    // GetRotated leaves the translation out, as a direction needs; the zero vector taken through
    // the whole matrix gives the translation, which is the field's point.
    return FieldFrame{Vector3(0, 1, 0).GetRotated(frame), Vector3() * frame, gridAxis};
}

// Tests each link of the chain that FrameInRigidElement and SolveMoveTogether follow without tests
// of their own.
bool IsTargetInStructure(const Scene::MoveTogetherTarget& target)
{
    return target.element && target.field && target.element->GetPrimitiveRigidElement() &&
           target.element->GetPrimitiveRigidElement()->GetRigidElement() &&
           target.element->GetPrimitiveRigidElement()->GetRigidElement()->GetPhysicsElement();
}

} // namespace

// Starts from an empty list, unlike GetElementTransformations and RefreshElementTransformations,
// which append to what out already holds.
void Scene::GetAllElementTransformations(PlacedElements& out)
{
    out.Clear();
    for (const RefPointer<HingedElement>& hinged : hingedElements)
        for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
        {
            Matrix3D body;
            rigid->GetWorldTransformation(body);
            for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
            {
                const Matrix3D groupWorld = body * group->GetTransformation();
                for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
                    out.Append({element.Get(), groupWorld * element->GetStoredTransformation()});
            }
        }
}

void Scene::GetElementTransformations(const BasicArray<PrimitiveElement*>& elements, PlacedElements& out)
{
    for (PrimitiveElement* element : elements)
    {
        Matrix3D world;
        element->GetTransformation(world);
        out.Append({element, world});
    }
}

// Keeps the order of in and reads only its elements, not its matrices. The two lists must differ,
// or the list would grow while it is walked.
void Scene::RefreshElementTransformations(const PlacedElements& in, PlacedElements& out)
{
    for (const Pair<PrimitiveElement*, Matrix3D>& entry : in)
    {
        Matrix3D world;
        entry.first->GetTransformation(world);
        out.Append({entry.first, world});
    }
}

void Scene::CollectMovedElements(const PlacedElements& targets, PlacedElements& moved,
                                 PlacedElements* previous)
{
    // An element listed twice would be taken out of the structure twice: its first
    // listing counts.
    std::unordered_set<const PrimitiveElement*> listed;
    for (const Pair<PrimitiveElement*, Matrix3D>& target : targets)
    {
        // Marked before its place is compared, so a first listing that leaves an element where it
        // stands also silences a later one that would move it.
        if (!listed.insert(target.first).second)
            continue;
        Matrix3D present;
        target.first->GetTransformation(present);
        if (present == target.second)
            continue;
        // Both lists grow together: previous[i] is where moved[i] stood, which makes previous a
        // ready target list for undoing the move.
        moved.Append(target);
        if (previous)
            previous->Append({target.first, present});
    }
}

bool Scene::PlaceElements(const PlacedElements& targets, bool testCollisions)
{
    EndActiveManipulator();
    // Declared before the update scope, so these references are released only after its bracket
    // has ended.
    BasicArray<RefPointer<PrimitiveElement>> placedBefore;
    BasicArray<RefPointer<PrimitiveElement>> placed;
    UpdateScope update(this);
    for (const Pair<PrimitiveElement*, Matrix3D>& target : targets)
        if (target.first->GetScene() == this)
            placedBefore.Append(RefPointer<PrimitiveElement>(target.first));
    // All of them leave before the first is placed, so one element may take the spot another gives
    // up.
    if (!placedBefore.IsEmpty())
        DetachPrimitiveElements(placedBefore, true);

    // Out of the structure, an element stands where its own transformation says: at its
    // target, so that the collision test finds the grid points it will connect there.
    for (const Pair<PrimitiveElement*, Matrix3D>& target : targets)
        if (!target.first->GetScene())
            target.first->SetStoredTransformation(target.second);

    if (testCollisions)
    {
        // The lists run in parallel: placements[i] is where tested[i] is tried. A result other
        // than Free returns before anything is inserted.
        BasicArray<BaseBrickPhysicsPrimitiveElement*> tested;
        BasicArray<Matrix3D> placements;
        for (const Pair<PrimitiveElement*, Matrix3D>& target : targets)
        {
            tested.Append(target.first->GetPhysicsElement());
            placements.Append(target.second);
        }
        PlacementCollisions collisions;
        if (physicsScene->TestInsertPrimitiveElements(tested.GetSize(), tested.GetData(),
                                                      placements.GetData(), &collisions,
                                                      nullptr) != PlacementTest::Free)
            return false;
    }

    EndActiveManipulator();
    // Opened last and so closed first: the physics bracket ends before the scene's own.
    PhysicsScene::UpdateScope physicsUpdate(*physicsScene);
    bool refused = false;
    for (const Pair<PrimitiveElement*, Matrix3D>& target : targets)
    {
        ConnectionResult result;
        // Asked one at a time, since each inserted element is there for the next to connect to.
        // With targets A, B and C and B refused, A is detached again, C is not tried, and none of
        // the three is in the structure.
        if (!CanConnect(target.first, target.second, result))
        {
            if (!placed.IsEmpty())
                DetachPrimitiveElements(placed, true);
            refused = true;
            break;
        }
        InsertPrimitiveElement(target.first, result);
        placed.Append(RefPointer<PrimitiveElement>(target.first));
    }
    elementsChanged = true;
    return !refused;
}

// The last resort after a refused placement and a refused way back: it inserts each element that
// has no scene, whatever CanConnect answers.
void Scene::ReinsertDetached(const PlacedElements& targets)
{
    elementsChanged = true;
    PhysicsScene::UpdateScope physicsUpdate(*physicsScene);
    for (const Pair<PrimitiveElement*, Matrix3D>& target : targets)
    {
        if (target.first->GetScene())
            continue;
        Trace(String("Scene: an element whose placement was refused is put back without a collision test."));
        ConnectionResult result;
        if (!CanConnect(target.first, target.second, result))
        {
            // Without connections the element stands at its target unattached, but it is in the
            // scene again.
            result.transformation = target.second;
            result.connections.Clear();
        }
        InsertPrimitiveElement(target.first, result);
    }
}

// Returns true when the targets were taken or nothing had to move. On false the elements are back
// at their previous places, which are not tested for collisions.
bool Scene::SetElementTransformations(const PlacedElements& targets, bool testCollisions)
{
    PlacedElements moved;
    PlacedElements previous;
    CollectMovedElements(targets, moved, &previous);
    if (moved.IsEmpty())
        return true;
    UpdateScope update(this);
    const bool placed = PlaceElements(moved, testCollisions);
    if (!placed && !PlaceElements(previous, false))
        ReinsertDetached(previous);
    return placed;
}

bool Scene::MoveElements(const PlacedElements& targets)
{
    return SetElementTransformations(targets, false);
}

// The snapshot serves as the target list, so moved holds the old places and current the present
// ones: an element that went from x = 0 to x = 8 has 0 in moved and 8 in current. accepted is
// written only on refusal, so the caller sets it beforehand.
void Scene::CommitSolverMoves(MoveTogetherSolverContext* context, bool* accepted)
{
    PlacedElements moved;
    PlacedElements current;
    CollectMovedElements(context->GetSnapshot(), moved, &current);
    if (moved.IsEmpty())
        return;
    UpdateScope update(this);
    // Placing the elements where they already stand takes them out and connects them anew there.
    if (!PlaceElements(current, false))
    {
        *accepted = false;
        if (!PlaceElements(moved, false))
            ReinsertDetached(moved);
    }
}

void Scene::ExtractElementsTo(const BasicArray<RefPointer<Part>>& parts, Scene* target)
{
    if (parts.IsEmpty() || !target || target == this)
        return;
    EndActiveManipulator();
    BasicArray<RefPointer<PrimitiveElement>> elements;
    PlacedElements placements;
    UpdateScope update(this);
    UpdateScope targetUpdate(target);
    for (const RefPointer<Part>& part : parts)
        for (const RefPointer<PrimitiveElement>& element : part->GetElements())
        {
            if (!element || element->GetScene() != this)
                continue;
            // Read while the element is still in the structure; once detached, it stands where its
            // stored transformation says.
            Matrix3D world;
            element->GetTransformation(world);
            elements.Append(element);
            placements.Append({element.Get(), world});
        }
    if (!elements.IsEmpty())
    {
        // Must come before the target places them: PlaceElements detaches only its own scene's
        // elements and sets the stored transformation only of those without a scene.
        // MoveExtractedBricks also relies on it, as it looks for elements still in this scene.
        DetachPrimitiveElements(elements, true);
        target->PlaceElements(placements, false);
        MoveExtractedBricks(parts, target);
    }
}

void Scene::MoveExtractedBricks(const BasicArray<RefPointer<Part>>& parts, Scene* target)
{
    for (const RefPointer<Part>& part : parts)
    {
        Brick* brick = part->GetBrick();
        // A brick with several extracted parts moves at the first of them and is no longer found
        // here for the others.
        if (!brick || !bricks.Contains(RefPointer<Brick>(brick)))
            continue;
        // One element left behind in any part keeps the whole brick in this scene's list.
        bool allLeft = true;
        for (const RefPointer<Part>& brickPart : brick->GetParts())
            for (const RefPointer<PrimitiveElement>& element : brickPart->GetElements())
                if (element && element->GetScene() == this)
                    allLeft = false;
        if (!allLeft)
            continue;
        // Holds the brick between leaving one list and entering the other.
        const RefPointer<Brick> keep(brick);
        bricks.Remove(keep);
        target->AddToBrickList(brick);
    }
}

// A scene without hinged elements is left as it is, its groups and behaviors included.
void Scene::MergeIfNotEmpty(Scene* other, const ConnectionResult& placement)
{
    if (other && !other->hingedElements.IsEmpty())
        Merge(other, placement);
}

void Scene::CollectIgnoredGeometries(const MoveTogetherTarget& target,
                                     BasicArray<PhysicsGeometryIdentifier>& out)
{
    const ConnectionField* field = target.field;
    if (!field || !target.element)
        return;
    if (field->GetKind() == ConnectionFieldKind::Axle)
    {
        // An odd type, such as 3, exempts the whole element from collisions; an even one, such as
        // 2, adds nothing.
        if (field->GetType() % 2 == 1 && target.element->GetPhysicsElement())
            out.Append(PhysicsGeometryIdentifier{target.element->GetPhysicsElement(),
                                                 PhysicsGeometryIdentifier::AllGeometries});
        return;
    }
    if (field->GetKind() != ConnectionFieldKind::Planar)
        return;
    const BasicArray<RefPointer<ConnectionField>>& fields = target.element->GetFields();
    for (u32 index = 0; index < fields.GetSize(); ++index)
    {
        if (fields[index].Get() != field)
            continue;
        // Only the shapes at the target's grid point are ignored; the rest of the element still
        // collides.
        BasicArray<Pair<BaseBrickPhysicsPrimitiveElement*, u32>> shapes;
        target.element->GetFeatureForCollisionVolume(index, target.pointIndex, shapes);
        for (const Pair<BaseBrickPhysicsPrimitiveElement*, u32>& shape : shapes)
            out.Append(PhysicsGeometryIdentifier{shape.first, shape.second});
        return;
    }
}

InterfacePointer<MoveTogetherPhysicsSolver> Scene::SolveMoveTogether(const MoveTogetherTarget& a,
                                                                     const MoveTogetherTarget& b)
{
    if (!IsTargetInStructure(a) || !IsTargetInStructure(b))
        return {};
    RigidElement* rigidA = a.element->GetPrimitiveRigidElement()->GetRigidElement();
    RigidElement* rigidB = b.element->GetPrimitiveRigidElement()->GetRigidElement();
    // Two fields of one rigid element cannot move relative to each other.
    if (rigidA == rigidB)
        return {};

    FieldFrame frameA;
    FieldFrame frameB;
    // For other kinds both frames stay zero.
    const u32 kind = a.field->GetKind();
    if (kind == ConnectionFieldKind::Axle || kind == ConnectionFieldKind::Planar)
    {
        frameA = FrameInRigidElement(a);
        frameB = FrameInRigidElement(b);
    }
    if (kind == ConnectionFieldKind::Axle)
    {
        Matrix3D bodyA;
        Matrix3D bodyB;
        rigidA->GetWorldTransformation(bodyA);
        rigidB->GetWorldTransformation(bodyB);
        // Compared in world space, since each axis is in its own body's coordinates. World axes
        // (0, 1, 0) and (0, -1, 0) give -1, so b's is reversed and neither body has to turn over.
        if (Dot(frameA.axis.GetRotated(bodyA), frameB.axis.GetRotated(bodyB)) < 0.0f)
            frameB.axis = frameB.axis * -1.0f;
        // An axle only has to reach the other's line, at whatever depth it stands.
        const Vector3 worldAxisB = frameB.axis.GetRotated(bodyB);
        // With a's point at (1, 5, 0), b's at (0, 2, 0) and the axis (0, 1, 0), depth is 3 and b's
        // point becomes (0, 5, 0): only the sideways 1 is left to close.
        const float depth = Dot(frameA.point * bodyA - frameB.point * bodyB, worldAxisB);
        frameB.point = frameB.point + frameB.axis * depth;
    }

    auto context = InterfacePointer<MoveTogetherSolverContext>::Adopt(new MoveTogetherSolverContext(this));
    // Filled in the context's own list, which lives as long as the context, not just this call.
    BasicArray<PhysicsGeometryIdentifier>& geometries = context->GetGeometries();
    CollectIgnoredGeometries(a, geometries);
    CollectIgnoredGeometries(b, geometries);
    return InterfacePointer<MoveTogetherPhysicsSolver>::Adopt(physicsScene->MoveTogether(
        rigidA->GetPhysicsElement(), frameA.axis, frameA.gridAxis, frameA.point, rigidB->GetPhysicsElement(),
        frameB.axis, frameB.gridAxis, frameB.point, &context->GetCollisionCallback(),
        geometries.IsEmpty() ? nullptr : geometries.GetData(), static_cast<s32>(geometries.GetSize()),
        context.Get()));
}

// The local reference ends on return; the result tells only whether a solver was made.
bool Scene::InstallAnchorSolver(AnchorPhysicsSolverCallback* callback)
{
    // The physics scene keeps the solver as its active one.
    auto solver = InterfacePointer<AnchorPhysicsSolver>::Adopt(physicsScene->CreateAnchorSolver(callback));
    return solver.Get() != nullptr;
}

} // namespace VARO
