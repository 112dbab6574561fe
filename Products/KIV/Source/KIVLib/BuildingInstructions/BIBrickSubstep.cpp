/*
 * Implements a unit made of several primitives. The constructor flattens their elements and merges
 * their connection records, so the primitives must have their connections before a substep is made
 * from them; later changes to them do not reach the merged map. Equality, containment and overlap
 * are decided on the primitive set, and connectivity questions are passed on to the primitives.
 * Taking bricks away yields a new substep and leaves this one unchanged.
 */
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"

#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"

namespace VARO {

BIBrickSubstep::BIBrickSubstep(const PrimitiveSet& set, BIBrickSubstep* parentSubstep, float substepWeight)
    : BIBrick(SubstepKind), weight(substepWeight)
{
    parent = parentSubstep;
    primitives = set;
    for (BIBrickPrimitive* primitive : primitives)
    {
        for (PrimitiveElement* element : primitive->GetElements())
            elements.Append(element);
    }
    // What the elements of the primitives connect to, in the order of the elements; the
    // substep's own primitives are no neighbours.
    for (BIBrickPrimitive* primitive : primitives)
    {
        for (const auto& [neighbour, record] : primitive->GetConnections())
        {
            if (primitives.Contains(neighbour) || !record)
                continue;
            // A fresh record per neighbour, as writing into the primitive's own would change that
            // primitive. If A leaves two directions free towards C and B one, the substep's record
            // for C holds three.
            RefPointer<Connection>& merged = connections[neighbour];
            if (!merged)
                merged = Make<Connection>();
            for (u32 i = 0; i < record->GetDirections().GetSize(); ++i)
                merged->AddDirection(record->GetDirections()[i], record->GetValues()[i]);
            merged->SetStrength(record->GetStrength());
        }
    }
}

bool BIBrickSubstep::IsConnectedSet(const PrimitiveSet& set)
{
    if (set.IsEmpty())
        return true;
    PrimitiveSet reached;
    (*set.begin())->CollectConnected(reached, set);
    // The walk starts inside the set and stays in it, so equal sizes mean that every member was
    // reached.
    return reached.GetSize() == set.GetSize();
}

RefPointer<BIBrickSubstep> BIBrickSubstep::CreateRemainder(const PrimitiveSet& removed) const
{
    PrimitiveSet rest = primitives;
    for (BIBrickPrimitive* primitive : removed)
        rest.Erase(primitive);
    // An unchanged size shows that removed had no member here. The walk through the connections
    // comes last, after the cheap tests; it also relies on rest not being empty only for its
    // result, since an empty set counts as connected.
    if (rest.GetSize() < 2 || CountModelBricks(rest) < 2 || rest.GetSize() == primitives.GetSize() ||
        !IsConnectedSet(rest))
        return nullptr;
    // Three primitives left give a weight of 0.3, nine give 0.1.
    const float restWeight = 0.9f / static_cast<float>(rest.GetSize());
    return Make<BIBrickSubstep>(rest, parent, restWeight);
}

bool BIBrickSubstep::GetAttribute(Attribute attribute) const
{
    const bool* value = attributes.Lookup(attribute);
    return value && *value;
}

void BIBrickSubstep::SetAttributes(const AttributeMap& values)
{
    // Merges into what is there: attributes that values does not name keep their setting.
    for (const auto& [attribute, value] : values)
        attributes[attribute] = value;
}

bool BIBrickSubstep::SameSets(const PrimitiveSet& a, const PrimitiveSet& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    // Both sets are ordered by serial, so equal sets agree position by position and one walk is
    // enough.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    {
        if (*i != *j)
            return false;
    }
    return true;
}

bool BIBrickSubstep::Equals(const BIBrick* other) const
{
    return other && other->IsSubstep() && SameSets(primitives, other->GetPrimitives());
}

bool BIBrickSubstep::IsSameSet(const PrimitiveSet& set) const
{
    return SameSets(primitives, set);
}

bool BIBrickSubstep::Contains(const BIBrick* other) const
{
    // The other brick decides by its own kind: a primitive looks itself up in the set, a substep
    // checks its members one by one.
    return other == this || (other && other->IsSubsetOf(primitives));
}

bool BIBrickSubstep::IsSubsetOf(const PrimitiveSet& set) const
{
    for (BIBrickPrimitive* primitive : primitives)
    {
        if (!set.Contains(primitive))
            return false;
    }
    return true;
}

bool BIBrickSubstep::Overlaps(const BIBrick* other) const
{
    if (!other)
        return false;
    if (other->IsPrimitive())
        return primitives.Contains(static_cast<BIBrickPrimitive*>(const_cast<BIBrick*>(other)));
    if (other == this)
        return true;
    for (BIBrickPrimitive* primitive : other->GetPrimitives())
    {
        if (primitives.Contains(primitive))
            return true;
    }
    return false;
}

void BIBrickSubstep::CollectPrimitiveArray(PrimitiveArray& out) const
{
    for (BIBrickPrimitive* primitive : primitives)
        out.Append(primitive);
}

void BIBrickSubstep::CollectPrimitives(PrimitiveSet& out) const
{
    for (BIBrickPrimitive* primitive : primitives)
        out.Insert(primitive);
}

bool BIBrickSubstep::IsConnectedTo(const BIBrick* other) const
{
    // Asks the primitives rather than the merged map, so links inside the substep count as well:
    // with A and B joined, {A, B} is connected to A.
    for (BIBrickPrimitive* primitive : primitives)
    {
        if (primitive->IsConnectedTo(other))
            return true;
    }
    return false;
}

void BIBrickSubstep::CollectNeighbours(PrimitiveSet& out) const
{
    // Members that are joined to each other are collected too: {A, B} with C next to B gives A, B
    // and C. Callers wanting outside neighbours only must take the members out.
    for (BIBrickPrimitive* primitive : primitives)
        primitive->CollectNeighbours(out);
}

} // namespace VARO
