/*
 * Gathers primitive elements that move as one and keeps three things in step with them: the back
 * pointer in each element, the box and sphere in the group's own frame, and an optional grid for
 * searches by sphere. Elements come in through adding, merging or splitting, and are placed by a
 * stored transformation relative to the group, which is itself placed relative to its rigid
 * element. The grid refers to elements by list position, so a change of the list or of a placement
 * must extend or clear it. After removals the caller asks for new bounds or a split itself.
 */
#include "Connectivity/PrimitiveRigidElement.h"

#include "Base/Assertions.h"
#include "Connectivity/ConnectedComponents.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidConnection.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"

namespace VARO {

void PrimitiveRigidElement::GetBoundingBox(BoundingBox& box, bool world)
{
    GetPlacedBox(box, world, primitiveElements.IsEmpty());
}

Scene* PrimitiveRigidElement::GetScene()
{
    return rigidElement ? rigidElement->GetScene() : nullptr;
}

// Links go first, while the elements still name this group. The back pointers are cleared before
// the list, because dropping the list's reference may be what frees an element. An element that
// already names another group keeps that pointer.
void PrimitiveRigidElement::FinalRelease()
{
    DissolveConnections();
    for (const RefPointer<PrimitiveElement>& element : primitiveElements)
    {
        if (element->GetPrimitiveRigidElement() == this)
            element->SetPrimitiveRigidElement(nullptr);
    }
    primitiveElements.Clear();
    elementGrid.Clear();
    Element::FinalRelease();
}

// Without a rigid element the own transformation already is the world one. Otherwise the two are
// chained: a rigid element at x = 10 and a group at x = 2 in it give x = 12.
void PrimitiveRigidElement::GetWorldTransformation(Matrix3D& out) const
{
    if (!rigidElement)
    {
        out = transformation;
        return;
    }
    Matrix3D rigid;
    rigidElement->GetWorldTransformation(rigid);
    Matrix3D::Multiply(out, rigid, transformation);
}

// The stored transformation is the inverse of the group's world placement times the element's
// world transformation, so the element does not move: with the group at x = 10 and the element at
// x = 13 it becomes x = 3.
void PrimitiveRigidElement::AddPrimitiveElement(PrimitiveElement* element)
{
    Matrix3D world;
    element->GetTransformation(world);
    Matrix3D placement;
    GetWorldTransformation(placement);
    Matrix3D inverse;
    // A placement that cannot be inverted counts as the identity, and the world transformation is
    // then stored unchanged.
    if (!inverse.Invert(placement))
        inverse.SetIdentity();
    // Set before the element names this group, so that its move does not make this group's grid
    // stale; the grid is extended below instead.
    element->SetStoredTransformation(inverse * world);
    element->SetPrimitiveRigidElement(this);
    primitiveElements.Append(RefPointer<PrimitiveElement>(element));
    AppendToElementGrid(element);

    BoundingBox elementBox;
    element->GetBoundingBox(elementBox, false);
    boundingBox.Union(elementBox * element->GetStoredTransformation());
    boundingSphere = Sphere(boundingBox);
    // A group in no rigid element has no body to extend and nobody to tell of its growth.
    if (!rigidElement)
        return;
    BaseBrickPhysicsRigidElement* body = rigidElement->GetPhysicsElement();
    // The body wants the volumes in the rigid element's frame, hence group placement times stored
    // transformation. A body that is in no scene is left alone here.
    if (element->GetPhysicsElement() && body && body->GetScene())
        body->AddPrimitiveElement(element->GetPhysicsElement(), transformation * element->GetStoredTransformation());
    rigidElement->OnPrimitiveRigidElementChanged(this);
}

namespace {

// The transform that takes from's frame into to's: to⁻¹ · from.
Matrix3D Relative(const Matrix3D& to, const Matrix3D& from)
{
    Matrix3D inverse;
    if (!inverse.Invert(to))
        inverse.SetIdentity();
    return inverse * from;
}

} // namespace

// Both groups must be in a rigid element. Elements, links and bounds pass to the survivor first,
// and the rigid elements merge last, when the absorbed group is already out of its own. The caller
// must go on with the returned group, which may be either of the two.
PrimitiveRigidElement* PrimitiveRigidElement::Merge(PrimitiveRigidElement* other,
                                                    BasicArray<RefPointer<PrimitiveRigidConnection>>& changedLinks,
                                                    BasicArray<RefPointer<RigidConnection>>& changedRigidConnections)
{
    if (other == this)
        return other;
    VARO_ASSERT(rigidElement && other->rigidElement, "merged primitive rigid elements belong to rigid elements");
    // The larger group stays so that fewer elements have to be moved: 5 against 3 keeps this, 3
    // against 3 keeps other.
    PrimitiveRigidElement* survivor =
        primitiveElements.GetSize() > other->primitiveElements.GetSize() ? this : other;
    // Holds the absorbed group to the end of the merge, since its rigid element lets go of it
    // below.
    RefPointer<PrimitiveRigidElement> absorbed(survivor == this ? other : this);

    Matrix3D survivorPlacement;
    Matrix3D absorbedPlacement;
    survivor->GetWorldTransformation(survivorPlacement);
    absorbed->GetWorldTransformation(absorbedPlacement);
    // Taken before anything moves. With the survivor at x = 10 and the absorbed group at x = 14 it
    // shifts by 4, so an element stored at x = 1 becomes x = 5 and stays at x = 15 in the world.
    const Matrix3D toSurvivor = Relative(survivorPlacement, absorbedPlacement);
    // Removing elements leaves the box as it was, so an emptied group can still carry an old box
    // that must not enlarge the survivor's.
    if (!absorbed->primitiveElements.IsEmpty())
    {
        survivor->boundingBox.Union(absorbed->boundingBox * toSurvivor);
        survivor->boundingSphere = Sphere(survivor->boundingBox);
    }
    survivor->TakeOverElements(absorbed.Get(), toSurvivor);
    survivor->TakeOverConnections(absorbed.Get(), &changedLinks);
    // The absorbed group leaves its rigid element before the rigid merge, which then has
    // nothing of it left to grow by: the survivor's rigid element grows here.
    survivor->rigidElement->OnPrimitiveRigidElementChanged(survivor);

    // Read and held before the removal, because the merge below still needs the rigid element
    // after the absorbed group has left it.
    RigidElement* absorbedRigid = absorbed->rigidElement;
    RefPointer<RigidElement> keepRigid(absorbedRigid);
    absorbedRigid->RemovePrimitiveRigidElement(absorbed.Get());
    survivor->rigidElement->Merge(absorbedRigid, changedRigidConnections);
    return survivor;
}

// Both groups must still have their rigid elements, as the bodies are reached through them. Each
// element is first placed in the survivor's frame, then its volumes change bodies.
void PrimitiveRigidElement::TakeOverElements(PrimitiveRigidElement* absorbed, const Matrix3D& toSurvivor)
{
    BaseBrickPhysicsRigidElement* fromBody = absorbed->rigidElement->GetPhysicsElement();
    BaseBrickPhysicsRigidElement* toBody = rigidElement->GetPhysicsElement();
    for (const RefPointer<PrimitiveElement>& element : absorbed->primitiveElements)
    {
        // Moved while still absorbed's, so that only absorbed's grid is dropped.
        element->SetStoredTransformation(toSurvivor * element->GetStoredTransformation());
        element->SetPrimitiveRigidElement(this);
        primitiveElements.Append(element);
        AppendToElementGrid(element.Get());
        BaseBrickPhysicsPrimitiveElement* volumes = element->GetPhysicsElement();
        if (!volumes)
            continue;
        // The volumes leave the old body before they join the new one, and only if they are really
        // in it.
        if (fromBody && volumes->GetRigidElement() == fromBody)
            fromBody->RemovePrimitiveElement(volumes);
        if (toBody && toBody->GetScene())
            toBody->AddPrimitiveElement(volumes, transformation * element->GetStoredTransformation());
    }
    absorbed->primitiveElements.Clear();
    absorbed->elementGrid.Clear();
}

// An element that is not in the list is left untouched. The local reference keeps it alive for the
// back pointer check after the list has let go of it.
void PrimitiveRigidElement::RemovePrimitiveElement(PrimitiveElement* element)
{
    RefPointer<PrimitiveElement> keep(element);
    if (!primitiveElements.Remove(keep))
        return;
    // Later elements move up one position, so the positions in the grid no longer fit.
    elementGrid.Clear();
    if (element->GetPrimitiveRigidElement() == this)
        element->SetPrimitiveRigidElement(nullptr);
}

void PrimitiveRigidElement::RemoveAllPrimitiveElements()
{
    // Held until the list is empty: a release may reach this element.
    const BasicArray<RefPointer<PrimitiveElement>> leaving = std::move(primitiveElements);
    // Makes the list empty whatever the move left in it, before any element is told.
    primitiveElements.Clear();
    elementGrid.Clear();
    for (const RefPointer<PrimitiveElement>& element : leaving)
    {
        if (element->GetPrimitiveRigidElement() == this)
            element->SetPrimitiveRigidElement(nullptr);
    }
}

// Starts from an empty box because a union can only grow: with elements over x = 0 to 1 and x = 4
// to 5, the removal of the second shows only when the box is built anew.
void PrimitiveRigidElement::RecomputeBounds()
{
    boundingBox.SetEmpty();
    for (const RefPointer<PrimitiveElement>& element : primitiveElements)
    {
        BoundingBox elementBox;
        element->GetBoundingBox(elementBox, false);
        boundingBox.Union(elementBox * element->GetStoredTransformation());
    }
    boundingSphere = Sphere(boundingBox);
}

// Writes just one of the two results and leaves the other as the caller set it.
void PrimitiveRigidElement::SplitIntoConnectedParts(RigidElement*& structureChanged, RigidElement*& boxChanged)
{
    // The rigid element may hold the last reference to this group and gives it up in the empty
    // case.
    RefPointer<PrimitiveRigidElement> keep(this);
    if (primitiveElements.IsEmpty())
    {
        structureChanged = rigidElement;
        if (rigidElement)
            rigidElement->RemovePrimitiveRigidElement(this);
        return;
    }
    // Only rigid joints count as edges. If A and B are joined rigidly and B and C by a hinge, the
    // parts are {A, B} and {C}.
    std::vector<BasicArray<RefPointer<PrimitiveElement>>> components = FindConnectedComponents(
        primitiveElements, [](PrimitiveElement* element, BasicArray<PrimitiveElement*>& out) {
            const auto& elementConnections = element->GetConnections();
            for (u32 i = 0; i < elementConnections.GetSize(); ++i)
            {
                if (elementConnections.GetConnection(i)->GetJointType() == PrimitiveJointType::Rigid)
                    out.Append(elementConnections.GetKey(i));
            }
        });
    if (components.size() == 1)
    {
        TakeComponent(components[0]);
        boxChanged = rigidElement;
        return;
    }
    structureChanged = rigidElement;
    // The links were made for the undivided group, so they go before the elements are shared out
    // and are made again from the primitive connections at the end.
    DissolveConnections();
    // This group keeps the first part. Its list drops the other elements here, and components
    // keeps them alive until their new groups take them.
    TakeComponent(components[0]);
    BasicArray<RefPointer<PrimitiveRigidElement>> parts;
    parts.Append(keep);
    for (std::size_t i = 1; i < components.size(); ++i)
    {
        // Each new part gets the same placement as this group, so the stored transformations of
        // its elements stay valid.
        RefPointer<PrimitiveRigidElement> part = Make<PrimitiveRigidElement>(transformation);
        part->rigidElement = rigidElement;
        if (rigidElement)
            rigidElement->AppendSplitPart(part.Get());
        part->TakeComponent(components[i]);
        parts.Append(part);
    }
    // Waits until every part has its elements; before that some would still name this group, and
    // their connections would be sorted to the wrong pair.
    for (const RefPointer<PrimitiveRigidElement>& part : parts)
        part->LinkLooseConnections();
}

// Elements that drop out of the list keep naming their old group until another part takes them, so
// a split must hand out every component.
void PrimitiveRigidElement::TakeComponent(const BasicArray<RefPointer<PrimitiveElement>>& component)
{
    primitiveElements = component;
    elementGrid.Clear();
    for (const RefPointer<PrimitiveElement>& element : primitiveElements)
        element->SetPrimitiveRigidElement(this);
    RecomputeBounds();
}

void PrimitiveRigidElement::LinkLooseConnections()
{
    for (const RefPointer<PrimitiveElement>& element : primitiveElements)
    {
        const auto& elementConnections = element->GetConnections();
        for (u32 i = 0; i < elementConnections.GetSize(); ++i)
        {
            PrimitiveConnection* connection = elementConnections.GetConnection(i);
            // A connection between two parts is met from both sides; the second time it already
            // has its link and is passed over.
            if (connection->GetPrimitiveRigidConnection())
                continue;
            PrimitiveRigidElement* groupA = connection->GetElementA()->GetPrimitiveRigidElement();
            PrimitiveRigidElement* groupB = connection->GetElementB()->GetPrimitiveRigidElement();
            // Connections inside one group, or to an element without a group, need no link.
            if (!groupA || !groupB || groupA == groupB)
                continue;
            // Connections between the same two groups share one link, so an existing one is looked
            // for first.
            if (PrimitiveRigidConnection* link = groupA->FindConnection(groupB))
                link->AddPrimitiveConnection(connection);
            else
                RefPointer<PrimitiveRigidConnection> made = Make<PrimitiveRigidConnection>(connection);
        }
    }
}

namespace {

// Only the centre is transformed and the radius is kept, which holds for placements that do not
// scale.
Sphere SphereInGroup(const PrimitiveElement* element)
{
    return Sphere(element->GetBoundingSphere().center * element->GetStoredTransformation(),
                  element->GetBoundingSphere().radius);
}

} // namespace

// Call it straight after the element is appended to the list, so that its position in the grid
// equals its position there. An unbuilt grid stays unbuilt, as a search builds it from the whole
// list.
void PrimitiveRigidElement::AppendToElementGrid(PrimitiveElement* element)
{
    if (elementGrid.IsBuilt())
        elementGrid.Append(SphereInGroup(element));
}

bool PrimitiveRigidElement::FindElementsNear(const Sphere& volume, std::vector<u32>& positions)
{
    positions.clear();
    if (primitiveElements.GetSize() < ElementSphereGrid::MinimumCount)
        return false;
    // The count alone does not show a moved element, or one removed and another appended, which is
    // why such changes clear the grid themselves.
    if (!elementGrid.IsBuilt() || elementGrid.GetCount() != primitiveElements.GetSize())
    {
        std::vector<Sphere> spheres;
        spheres.reserve(primitiveElements.GetSize());
        for (const RefPointer<PrimitiveElement>& element : primitiveElements)
            spheres.push_back(SphereInGroup(element.Get()));
        elementGrid.Build(spheres);
    }
    return elementGrid.Query(volume, positions);
}

// After FinalRelease the list is empty and nothing is left to do here.
PrimitiveRigidElement::~PrimitiveRigidElement()
{
    // An element that outlives this one (its brick still holds it) must not tell a freed
    // element of its moves.
    for (const RefPointer<PrimitiveElement>& element : primitiveElements)
    {
        if (element->GetPrimitiveRigidElement() == this)
            element->SetPrimitiveRigidElement(nullptr);
    }
}

} // namespace VARO
