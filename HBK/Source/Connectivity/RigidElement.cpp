/*
 * Keeps a set of primitive rigid elements together as one physics body, along with their bounds,
 * their rigid connections and their entry in the scene's spatial index. Each group's
 * transformation is stored relative to the body, so moving a group between bodies must preserve
 * its world placement. Merge joins two elements into one survivor; SplitIntoConnectedParts does
 * the reverse and links the parts again. Changes of bounds or body position only mark the index
 * entry. The scene is reached through the hinged element, so an element without one has no scene.
 */
#include "Connectivity/RigidElement.h"

#include "Base/Assertions.h"
#include "Connectivity/ConnectedComponents.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidConnection.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElementIndex.h"
#include "Connectivity/Scene.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"

namespace VARO {

// physics may be null; the element then stands at the identity and has no body to fill. Both
// registrations point back at this element, which is why FinalRelease undoes them and the
// destructor clears the observer once more.
RigidElement::RigidElement(InterfacePointer<BaseBrickPhysicsRigidElement> physics)
    : physicsElement(std::move(physics))
{
    boundingBox.SetEmpty();
    if (physicsElement)
    {
        physicsElement->SetOwner(this);
        physicsElement->SetMoveObserver(this);
    }
}

// Index membership follows the scene: an owner with a scene puts the element into that scene's
// index, which takes it out of an earlier one. A null owner, or one without a scene, takes it out
// altogether.
void RigidElement::SetHingedElement(HingedElement* owner)
{
    hingedElement = owner;
    Scene* scene = owner ? owner->GetScene() : nullptr;
    if (scene)
        scene->GetRigidElementIndex().Insert(this);
    else
        LeaveIndex();
}

void RigidElement::LeaveIndex()
{
    if (index)
        index->Remove(this);
}

void RigidElement::OnBodyMoved()
{
    // Marking is all that happens here. The index reads the new placement at its next query, so
    // many moves between two queries cost one placing.
    if (index)
        index->MarkMoved(this);
}

void RigidElement::BoundsChanged()
{
    // The index files the element by a world sphere made from this one, so a new sphere makes its
    // entry stale even when the body has not moved.
    boundingSphere = Sphere(boundingBox);
    if (index)
        index->MarkMoved(this);
}

void RigidElement::GetBoundingBox(BoundingBox& box, bool world)
{
    GetPlacedBox(box, world, primitiveRigidElements.IsEmpty());
}

Scene* RigidElement::GetScene()
{
    return hingedElement ? hingedElement->GetScene() : nullptr;
}

// Undoes the ties while the object is still whole. The primitives leave the body before the list
// of groups is cleared and before the body leaves its physics scene, because
// TakePrimitivesOutOfTheBody needs both the list and that scene.
void RigidElement::FinalRelease()
{
    DissolveConnections();
    TakePrimitivesOutOfTheBody();
    for (const RefPointer<PrimitiveRigidElement>& element : primitiveRigidElements)
    {
        // A group may already belong to another element; only one that still names this element
        // loses its owner.
        if (element->GetRigidElement() == this)
            element->SetRigidElement(nullptr);
    }
    primitiveRigidElements.Clear();
    if (physicsElement)
    {
        if (BaseBrickPhysicsScene* physicsScene = physicsElement->GetScene())
            physicsScene->RemoveRigidElement(physicsElement.Get());
        physicsElement->SetOwner(nullptr);
        physicsElement->SetMoveObserver(nullptr);
    }
    LeaveIndex();
    Element::FinalRelease();
}

void RigidElement::TakePrimitivesOutOfTheBody()
{
    // The primitives may outlive the body: none may keep pointing at it.
    if (!physicsElement || !physicsElement->GetScene())
        return;
    for (const RefPointer<PrimitiveRigidElement>& element : primitiveRigidElements)
    {
        for (const RefPointer<PrimitiveElement>& primitive : element->GetPrimitiveElements())
        {
            BaseBrickPhysicsPrimitiveElement* volumes = primitive->GetPhysicsElement();
            // Volumes that have already gone to another body stay there.
            if (volumes && volumes->GetRigidElement() == physicsElement.Get())
                physicsElement->RemovePrimitiveElement(volumes);
        }
    }
}

void RigidElement::GetWorldTransformation(Matrix3D& out) const
{
    if (physicsElement)
        physicsElement->GetTransformation(out);
    else
        out.SetIdentity();
}

// Stores the placement relative to this element, so the group stays where it is in the world. With
// the body at x = 10 and the group at x = 12, neither turned, the stored shift is 2. The world
// placement is read first because the group's own transformation is overwritten below.
void RigidElement::AddPrimitiveRigidElement(PrimitiveRigidElement* element)
{
    Matrix3D world;
    element->GetWorldTransformation(world);
    Matrix3D placement;
    GetWorldTransformation(placement);
    Matrix3D inverse;
    // If the placement cannot be inverted, the group's world transformation is stored unchanged.
    if (!inverse.Invert(placement))
        inverse.SetIdentity();
    element->SetTransformation(inverse * world);
    element->SetRigidElement(this);
    primitiveRigidElements.Append(RefPointer<PrimitiveRigidElement>(element));
    // Needs the stored transformation set above, from which each primitive's place in the body is
    // worked out.
    PlacePrimitives(element);
    OnPrimitiveRigidElementChanged(element);
}

void RigidElement::PlacePrimitives(PrimitiveRigidElement* element)
{
    // A body that stands in no physics scene is given no primitives.
    if (!physicsElement || !physicsElement->GetScene())
        return;
    for (const RefPointer<PrimitiveElement>& primitive : element->GetPrimitiveElements())
    {
        // The product leads from the primitive to its group and from the group to the body, so the
        // volumes are placed in the body's own frame.
        if (primitive->GetPhysicsElement())
            physicsElement->AddPrimitiveElement(primitive->GetPhysicsElement(),
                                                element->GetTransformation() *
                                                    primitive->GetStoredTransformation());
    }
}

void RigidElement::OnPrimitiveRigidElementChanged(PrimitiveRigidElement* element)
{
    GrowBounds(element);
    if (Scene* scene = GetScene())
        scene->MarkRigidElementChanged(this);
}

// The box can only grow here; after something has left, RecomputeBounds has to rebuild it. A group
// without primitives changes nothing.
void RigidElement::GrowBounds(PrimitiveRigidElement* element)
{
    BoundingBox elementBox;
    element->GetBoundingBox(elementBox, false);
    if (element->GetPrimitiveElements().IsEmpty())
        return;
    boundingBox.Union(elementBox * element->GetTransformation());
    BoundsChanged();
}

// With 5 groups against 3 this element survives, with 3 against 3 other does, so the caller has to
// go on with the returned pointer. Merging an element with itself returns at once and reports no
// connections.
RigidElement* RigidElement::Merge(RigidElement* other,
                                  BasicArray<RefPointer<RigidConnection>>& changedRigidConnections)
{
    if (other == this)
        return other;
    RigidElement* survivor =
        primitiveRigidElements.GetSize() > other->primitiveRigidElements.GetSize() ? this : other;
    // Held until the end, because the removals below may drop the last other reference, and the
    // absorbed element can be this very object.
    RefPointer<RigidElement> absorbed(survivor == this ? other : this);

    Matrix3D survivorPlacement;
    Matrix3D absorbedPlacement;
    survivor->GetWorldTransformation(survivorPlacement);
    absorbed->GetWorldTransformation(absorbedPlacement);
    Matrix3D inverse;
    if (!inverse.Invert(survivorPlacement))
        inverse.SetIdentity();
    // Takes the absorbed body's coordinates into the survivor's. With the survivor at x = 4 and
    // the absorbed element at x = 10, neither turned, it shifts by 6: a group stored at 1 becomes
    // 7, which is x = 11 in the world before and after.
    const Matrix3D toSurvivor = inverse * absorbedPlacement;
    // Has to precede the takeover, which empties the list tested here.
    if (!absorbed->primitiveRigidElements.IsEmpty())
    {
        survivor->boundingBox.Union(absorbed->boundingBox * toSurvivor);
        survivor->BoundsChanged();
    }
    survivor->TakeOverPrimitiveRigidElements(absorbed.Get(), toSurvivor);
    survivor->TakeOverConnections(absorbed.Get(), nullptr);
    // The survivor's earlier connections are reported as well as those taken over; AppendUnique
    // keeps one that is already in the caller's list from being added again.
    for (const RefPointer<RigidConnection>& connection : survivor->connections.GetConnections())
        changedRigidConnections.AppendUnique(connection);

    if (Scene* scene = survivor->GetScene())
    {
        scene->MarkRigidElementChanged(survivor);
        scene->MarkRigidElementRemoved(absorbed.Get());
    }
    if (absorbed->physicsElement)
    {
        if (BaseBrickPhysicsScene* physicsScene = absorbed->physicsElement->GetScene())
            physicsScene->RemoveRigidElement(absorbed->physicsElement.Get());
    }
    HingedElement* absorbedHinged = absorbed->hingedElement;
    if (absorbedHinged)
    {
        // Held through the removal and the merge, since the hinged element may lose its last rigid
        // element here.
        RefPointer<HingedElement> keepHinged(absorbedHinged);
        absorbedHinged->RemoveRigidElement(absorbed.Get());
        if (survivor->hingedElement)
            survivor->hingedElement->Merge(absorbedHinged);
    }
    return survivor;
}

void RigidElement::TakeOverPrimitiveRigidElements(RigidElement* absorbed, const Matrix3D& toSurvivor)
{
    BaseBrickPhysicsRigidElement* fromBody = absorbed->physicsElement.Get();
    BaseBrickPhysicsRigidElement* toBody = physicsElement.Get();
    for (const RefPointer<PrimitiveRigidElement>& group : absorbed->primitiveRigidElements)
    {
        group->SetRigidElement(this);
        primitiveRigidElements.Append(group);
        // Rewritten before the volumes are handed over, because their place in the new body is
        // computed from it.
        group->SetTransformation(toSurvivor * group->GetTransformation());
        for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
        {
            BaseBrickPhysicsPrimitiveElement* volumes = element->GetPhysicsElement();
            if (!volumes)
                continue;
            // Volumes leave the absorbed body before they enter the survivor's; those that are not
            // in the absorbed body are not removed from anywhere.
            if (fromBody && volumes->GetRigidElement() == fromBody)
                fromBody->RemovePrimitiveElement(volumes);
            if (toBody && toBody->GetScene())
                toBody->AddPrimitiveElement(volumes,
                                            group->GetTransformation() * element->GetStoredTransformation());
        }
    }
    absorbed->primitiveRigidElements.Clear();
}

void RigidElement::RemovePrimitiveRigidElement(PrimitiveRigidElement* element)
{
    // Keeps the element alive while the list gives up its reference, so that its owner can still
    // be checked. The bounds stay as they were until RecomputeBounds is called.
    RefPointer<PrimitiveRigidElement> keep(element);
    if (primitiveRigidElements.RemoveUnordered(keep) && element->GetRigidElement() == this)
        element->SetRigidElement(nullptr);
}

void RigidElement::RemoveAllPrimitiveRigidElements()
{
    // The list is already empty when the groups lose their owner, and the local array keeps them
    // alive meanwhile. Clear gives the moved-from array a definite state.
    const BasicArray<RefPointer<PrimitiveRigidElement>> leaving = std::move(primitiveRigidElements);
    primitiveRigidElements.Clear();
    for (const RefPointer<PrimitiveRigidElement>& element : leaving)
    {
        if (element->GetRigidElement() == this)
            element->SetRigidElement(nullptr);
    }
}

// Builds the box from nothing, so unlike GrowBounds it can also shrink it.
void RigidElement::RecomputeBounds()
{
    boundingBox.SetEmpty();
    for (const RefPointer<PrimitiveRigidElement>& group : primitiveRigidElements)
    {
        if (group->GetPrimitiveElements().IsEmpty())
            continue;
        BoundingBox groupBox;
        group->GetBoundingBox(groupBox, false);
        boundingBox.Union(groupBox * group->GetTransformation());
    }
    BoundsChanged();
}

// The bounds are not touched here; SplitIntoConnectedParts recomputes them through TakeComponent.
void RigidElement::AppendSplitPart(PrimitiveRigidElement* element)
{
    primitiveRigidElements.Append(RefPointer<PrimitiveRigidElement>(element));
    element->SetRigidElement(this);
}

// Groups belong together when a chain of Rigid links leads from one to the other; links of other
// joint types do not count. Of three groups with only the first two joined rigidly, those two stay
// here and the third gets a new element. hingedToSplit is written only when this element was
// emptied or split, so the caller has to give it a value beforehand.
void RigidElement::SplitIntoConnectedParts(HingedElement*& hingedToSplit,
                                           BasicArray<RefPointer<RigidConnection>>& changedRigidConnections)
{
    RefPointer<RigidElement> keep(this);
    if (primitiveRigidElements.IsEmpty())
    {
        // Read before LeaveScene, since leaving the hinged element may clear the member.
        hingedToSplit = hingedElement;
        LeaveScene();
        return;
    }
    std::vector<BasicArray<RefPointer<PrimitiveRigidElement>>> components = FindConnectedComponents(
        primitiveRigidElements, [](PrimitiveRigidElement* group, BasicArray<PrimitiveRigidElement*>& out) {
            const auto& links = group->GetConnections();
            for (u32 i = 0; i < links.GetSize(); ++i)
            {
                if (links.GetConnection(i)->GetJointType() == PrimitiveJointType::Rigid)
                    out.Append(links.GetKey(i));
            }
        });
    Scene* scene = GetScene();
    VARO_ASSERT(components.size() == 1 || scene, "a rigid element splits only inside a scene");
    if (components.size() == 1 || !scene)
    {
        // Without a scene no body can be made for a part: all stay together.
        for (std::size_t i = 1; i < components.size(); ++i)
        {
            for (const RefPointer<PrimitiveRigidElement>& group : components[i])
                components[0].Append(group);
        }
        TakeComponent(components[0]);
        return;
    }
    hingedToSplit = hingedElement;
    // LinkLooseLinks passes over links that still have a rigid connection, so the old connections
    // must be gone before the parts are linked again.
    DissolveConnections();
    TakeComponent(components[0]);
    scene->MarkRigidElementChanged(this);
    BasicArray<RefPointer<RigidElement>> parts;
    parts.Append(keep);
    Matrix3D placement;
    GetWorldTransformation(placement);
    for (std::size_t i = 1; i < components.size(); ++i)
    {
        // The part starts at this element's placement, so the groups' stored transformations stay
        // valid and are used unchanged.
        RefPointer<RigidElement> part(scene->CreateRigidElement(placement));
        if (hingedElement)
            hingedElement->AddRigidElement(part.Get());
        BaseBrickPhysicsRigidElement* toBody = part->physicsElement.Get();
        for (const RefPointer<PrimitiveRigidElement>& group : components[i])
        {
            for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
            {
                BaseBrickPhysicsPrimitiveElement* volumes = element->GetPhysicsElement();
                if (!volumes)
                    continue;
                if (physicsElement && volumes->GetRigidElement() == physicsElement.Get())
                    physicsElement->RemovePrimitiveElement(volumes);
                if (toBody && toBody->GetScene())
                    toBody->AddPrimitiveElement(volumes, group->GetTransformation() *
                                                             element->GetStoredTransformation());
            }
        }
        part->TakeComponent(components[i]);
        parts.Append(part);
    }
    // Runs only after every part has its groups: the two ends of a link are found through their
    // groups' owners, which would still be the old ones before that.
    for (const RefPointer<RigidElement>& part : parts)
        part->LinkLooseLinks(changedRigidConnections);
}

void RigidElement::TakeComponent(const BasicArray<RefPointer<PrimitiveRigidElement>>& component)
{
    // Replaces the whole list. During a split the groups that drop out here live on in the
    // caller's components, and their owner changes when their own part takes them.
    primitiveRigidElements = component;
    for (const RefPointer<PrimitiveRigidElement>& group : primitiveRigidElements)
        group->SetRigidElement(this);
    RecomputeBounds();
}

void RigidElement::LinkLooseLinks(BasicArray<RefPointer<RigidConnection>>& changedRigidConnections)
{
    for (const RefPointer<PrimitiveRigidElement>& group : primitiveRigidElements)
    {
        const auto& links = group->GetConnections();
        for (u32 i = 0; i < links.GetSize(); ++i)
        {
            PrimitiveRigidConnection* link = links.GetConnection(i);
            if (link->GetRigidConnection())
                continue;
            RigidElement* rigidA = link->GetRigidA()->GetRigidElement();
            RigidElement* rigidB = link->GetRigidB()->GetRigidElement();
            // A link inside one element, or with an end that has no element, joins no two rigid
            // elements.
            if (!rigidA || !rigidB || rigidA == rigidB)
                continue;
            // Two elements share one connection: an existing one takes up the link, and a new one
            // is made only when none is found.
            RefPointer<RigidConnection> connection(rigidA->FindConnection(rigidB));
            if (connection)
                connection->AddPrimitiveRigidConnection(link);
            else
                connection = Make<RigidConnection>(link);
            changedRigidConnections.AppendUnique(connection);
        }
    }
}

// The scene is told first, because it is reached through the hinged element that the last step
// leaves.
void RigidElement::LeaveScene()
{
    RefPointer<RigidElement> keep(this);
    if (Scene* scene = GetScene())
        scene->MarkRigidElementRemoved(this);
    if (physicsElement)
    {
        if (BaseBrickPhysicsScene* physicsScene = physicsElement->GetScene())
            physicsScene->RemoveRigidElement(physicsElement.Get());
    }
    if (hingedElement)
        hingedElement->RemoveRigidElement(this);
}

RigidElement::~RigidElement()
{
    // The index and the body may outlive this object, so neither may keep pointing at it.
    LeaveIndex();
    if (physicsElement)
        physicsElement->SetMoveObserver(nullptr);
}

} // namespace VARO
