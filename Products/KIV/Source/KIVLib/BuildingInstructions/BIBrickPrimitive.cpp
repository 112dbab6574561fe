/*
 * Turns elements of the model into a single-brick unit and answers set questions about it.
 * Elements are added first; BuildConnections then derives one record per neighbouring primitive
 * from the connections of those elements, finding the neighbours through the repository, so the
 * elements must be mapped there beforehand. CollectConnected follows the records once they have
 * been stored with SetConnections. Comparisons with another brick come down to pointer identity or
 * are passed on to the other brick's set.
 */
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"

#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"

namespace VARO {

BIBrickPrimitive::BIBrickPrimitive() : BIBrick(PrimitiveKind)
{
    // The set holds a raw pointer, so the brick does not keep itself alive. Being its own only
    // member lets code that walks GetPrimitives treat a primitive like a substep.
    primitives.Insert(this);
}

void BIBrickPrimitive::AddElement(PrimitiveElement* element, const Matrix3D& transformation)
{
    elements.Append(element);
    transformations[element] = transformation;
}

void BIBrickPrimitive::BuildConnections(ConnectionMap& out, const BIBrickRepository& repository) const
{
    for (PrimitiveElement* element : elements)
    {
        const auto& elementConnections = element->GetConnections();
        for (u32 i = 0; i < elementConnections.GetSize(); ++i)
        {
            PrimitiveElement* other = elementConnections.GetKey(i);
            const PrimitiveConnection* connection = elementConnections.GetConnection(i);
            if (!other || !connection || ContainsElement(other))
                continue;
            // Passing false switches the unused test off, so neighbours count whatever their
            // state; an element the repository does not know is skipped.
            BIBrickPrimitive* neighbour = repository.GetPrimitive(other, false);
            if (!neighbour)
                continue;
            // Several elements can lead to the same neighbour, so they share one record and the
            // directions each connection leaves free add up in it.
            RefPointer<Connection>& record = out[neighbour];
            if (!record)
                record = Make<Connection>();
            if (!connection->GetConnections().IsEmpty())
            {
                // The pair's first field is the connection's elementA's.
                const PrimitiveConnection::Connection& pair = connection->GetConnections()[0];
                // AddFieldPair expects this brick's field first, while the connection may hold its
                // two elements in either order.
                const bool elementIsA = connection->GetElementA() == element;
                const ConnectionField* fe = elementIsA ? pair.fieldA : pair.fieldB;
                const ConnectionField* fo = elementIsA ? pair.fieldB : pair.fieldA;
                if (fe && fo)
                {
                    Matrix3D eWorld;
                    Matrix3D oWorld;
                    element->GetTransformation(eWorld);
                    other->GetTransformation(oWorld);
                    record->AddFieldPair(*fe, eWorld, *fo, oWorld);
                }
            }
            record->SetStrength(GetConnectionStrength(*connection));
        }
    }
}

void BIBrickPrimitive::CollectConnected(PrimitiveSet& reached, const PrimitiveSet& allowed)
{
    // A walk with a stack of its own: a long chain of bricks would overflow a thread's stack
    // in a recursion. Neighbours are taken in the order the recursion would take them.
    BasicArray<BIBrickPrimitive*> pending;
    pending.Append(this);
    while (!pending.IsEmpty())
    {
        BIBrickPrimitive* primitive = pending.GetLast();
        pending.RemoveLast();
        // Different neighbours can stack the same primitive before its turn comes; only the first
        // visit goes on. The starting primitive is inserted without being tested against allowed.
        if (!reached.Insert(primitive).second)
            continue;
        const ConnectionMap& neighbours = primitive->GetConnections();
        // Walked backwards because the stack returns the last entry first: neighbours with serials
        // 3, 5 and 9 are pushed as 9, 5, 3, so 3 is taken next.
        for (auto it = neighbours.end(); it != neighbours.begin();)
        {
            --it;
            BIBrickPrimitive* neighbour = it->first;
            if (!reached.Contains(neighbour) && allowed.Contains(neighbour))
                pending.Append(neighbour);
        }
    }
}

bool BIBrickPrimitive::IsSameSet(const PrimitiveSet& set) const
{
    return set.GetSize() == 1 && *set.begin() == this;
}

bool BIBrickPrimitive::IsSubsetOf(const PrimitiveSet& set) const
{
    return set.Contains(Self());
}

bool BIBrickPrimitive::Overlaps(const BIBrick* other) const
{
    if (!other)
        return false;
    if (other->IsPrimitive())
        return other == this;
    return other->Contains(this);
}

void BIBrickPrimitive::CollectPrimitiveArray(PrimitiveArray& out) const
{
    out.Append(Self());
}

void BIBrickPrimitive::CollectPrimitives(PrimitiveSet& out) const
{
    out.Insert(Self());
}

bool BIBrickPrimitive::IsConnectedTo(const BIBrick* other) const
{
    if (!other)
        return false;
    for (const auto& entry : connections)
    {
        if (other->Contains(entry.first))
            return true;
    }
    return false;
}

void BIBrickPrimitive::CollectNeighbours(PrimitiveSet& out) const
{
    for (const auto& entry : connections)
        out.Insert(entry.first);
}

} // namespace VARO
