#include "ModelIO/LDrawBagGrouping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VARO {

namespace {

Matrix3D InverseOrIdentity(const Matrix3D& matrix)
{
    Matrix3D inverse;
    if (!inverse.Invert(matrix))
        inverse.SetIdentity();
    return inverse;
}

// The part of a rotation that turns about `axis` (a unit vector), as an angle in (-pi, pi]:
// the twist of its swing-twist split, measured in the plane across the axis.
float TwistAbout(const Matrix3D& rotation, const Vector3& axis)
{
    const Vector3 across = std::fabs(axis.x) < 0.9f ? Vector3(1.0f, 0.0f, 0.0f) : Vector3(0.0f, 1.0f, 0.0f);
    Vector3 u = Cross(axis, across);
    u.Normalize();
    const Vector3 v = Cross(axis, u);
    const Vector3 turnedU = u.GetRotated(rotation);
    const Vector3 turnedV = v.GetRotated(rotation);
    return std::atan2(Dot(v, turnedU) - Dot(u, turnedV), Dot(u, turnedU) + Dot(v, turnedV));
}

// The angle within the joint's limits nearest to `angle`, going round either way.
float ClampedTurn(float angle, const LdrawMapXMLLoader::AssemblyJoint& joint)
{
    if (angle >= joint.minimum && angle <= joint.maximum)
        return angle;
    constexpr float FullTurn = 2.0f * std::numbers::pi_v<float>;
    const auto around = [FullTurn](float difference) {
        difference = std::fmod(std::fabs(difference), FullTurn);
        return std::min(difference, FullTurn - difference);
    };
    return around(angle - joint.minimum) <= around(angle - joint.maximum) ? joint.minimum : joint.maximum;
}

// Within a hundredth of a unit and half a degree.
bool IsSamePlacement(const Matrix3D& a, const Matrix3D& b)
{
    constexpr float Distance = 0.01f;
    const float minimumCosine = std::cos(0.5f * std::numbers::pi_v<float> / 180.0f);
    if (TranslationDistanceSquared(a, b) > Distance * Distance)
        return false;
    const Matrix3D relative = a * InverseOrIdentity(b);
    const float cosine = (relative.m[0] + relative.m[5] + relative.m[10] - 1.0f) * 0.5f;
    return cosine >= minimumCosine;
}

} // namespace

LDrawBagGrouping::LDrawBagGrouping(BasicArray<AssemblyBagItem>& items, const AssemblyPartIndex& partIndex)
    : bag(items), index(partIndex)
{
    for (u32 item = 0; item < bag.GetSize(); ++item)
        File(item);
}

// Where a part standing at `placement` puts its anchor: its joint's point, or the
// assembly's reference point for a part without a joint.
Vector3 LDrawBagGrouping::AnchorPoint(const Matrix3D& placement, const LdrawMapXMLLoader::Assembly& assembly,
                                      u32 partIndex)
{
    const LdrawMapXMLLoader::AssemblyPart& part = assembly.parts[partIndex];
    const Vector3& local = part.joint.present ? part.joint.point : assembly.referencePoint;
    return local * (placement * InverseOrIdentity(part.transformation));
}

// Where the anchor of a part should stand: its joint where the part it hangs on puts it
// (that part's item is in the group already), else where the implied assembly puts it.
Vector3 LDrawBagGrouping::ExpectedAnchor(const LdrawMapXMLLoader::Assembly& assembly, u32 partIndex,
                                         const Matrix3D& implied, const BasicArray<u32>& group) const
{
    const LdrawMapXMLLoader::AssemblyJoint& joint = assembly.parts[partIndex].joint;
    if (!joint.present)
        return assembly.referencePoint * implied;
    const Matrix3D& parent = bag[group[joint.on]].part->transformation;
    return joint.point * (parent * InverseOrIdentity(assembly.parts[joint.on].transformation));
}

void LDrawBagGrouping::File(u32 item)
{
    const BasicArray<AssemblyPartEntry>* entries = index.Lookup(bag[item].name);
    if (entries == nullptr)
        return;
    for (const AssemblyPartEntry& entry : *entries)
    {
        const Vector3 point = AnchorPoint(bag[item].part->transformation, *entry.assembly, entry.partIndex);
        grids.try_emplace(GridKey(entry.assembly, entry.partIndex), Tolerance)
            .first->second.File(item, point);
    }
}

void LDrawBagGrouping::Take(u32 item)
{
    bag[item].taken = true;
    const BasicArray<AssemblyPartEntry>* entries = index.Lookup(bag[item].name);
    if (entries == nullptr)
        return;
    for (const AssemblyPartEntry& entry : *entries)
    {
        const auto grid = grids.find(GridKey(entry.assembly, entry.partIndex));
        if (grid != grids.end())
            grid->second.Withdraw(item);
    }
}

// The nearest item within the tolerance that is not taken, the earlier of two as near.
bool LDrawBagGrouping::FindNear(const AssemblyPartEntry& member, const Vector3& reference, u32& chosen,
                                float& distance)
{
    const auto grid = grids.find(GridKey(member.assembly, member.partIndex));
    if (grid == grids.end())
        return false;
    constexpr float Limit = Tolerance * Tolerance;
    bool found = false;
    u32 looked = 0;
    grid->second.ForEachNear(reference, [&](u32 candidate, const Vector3& point) {
        if (bag[candidate].taken)
            return true;
        const float squared = (point - reference).GetSquaredLength();
        if (squared <= Limit && (!found || squared < distance || (squared == distance && candidate < chosen)))
        {
            chosen = candidate;
            distance = squared;
            found = true;
        }
        return ++looked < MaximumCandidates;
    });
    return found;
}

// The parts are looked for in the assembly's order, so a part's joint is found from where
// the item chosen for the part it hangs on stands. The item the search starts from must
// itself sit on its joint: a turned one implies a wrong placement for the rest, and the
// group forms later from the item of the part it hangs on.
bool LDrawBagGrouping::Fit(u32 item, const AssemblyPartEntry& entry, float& score, BasicArray<u32>& group)
{
    const LdrawMapXMLLoader::Assembly& assembly = *entry.assembly;
    const Matrix3D implied =
        bag[item].part->transformation * InverseOrIdentity(assembly.parts[entry.partIndex].transformation);
    score = 0.0f;
    group.Clear();
    bag[item].taken = true;
    bool fits = true;
    for (u32 member = 0; member < assembly.parts.GetSize(); ++member)
    {
        u32 chosen = item;
        float distance = 0.0f;
        if (member != entry.partIndex &&
            !FindNear(AssemblyPartEntry{&assembly, member}, ExpectedAnchor(assembly, member, implied, group),
                      chosen, distance))
        {
            fits = false;
            break;
        }
        bag[chosen].taken = true;
        group.Append(chosen);
        score += distance;
    }
    if (fits && assembly.parts[entry.partIndex].joint.present)
    {
        constexpr float Limit = Tolerance * Tolerance;
        const Vector3 offset = AnchorPoint(bag[item].part->transformation, assembly, entry.partIndex) -
                               ExpectedAnchor(assembly, entry.partIndex, implied, group);
        fits = offset.GetSquaredLength() <= Limit;
    }
    bag[item].taken = false;
    for (u32 taken : group)
        bag[taken].taken = false;
    return fits;
}

BasicArray<u32> LDrawBagGrouping::GroupOf(u32 item, const LdrawMapXMLLoader::Assembly*& assembly)
{
    BasicArray<u32> best;
    assembly = nullptr;
    const BasicArray<AssemblyPartEntry>* entries = index.Lookup(bag[item].name);
    if (entries == nullptr || bag[item].taken)
        return best;
    float bestScore = 0.0f;
    BasicArray<u32> group;
    for (u32 at = 0; at < entries->GetSize(); ++at)
    {
        const AssemblyPartEntry& entry = (*entries)[at];
        // The item stands for the first part of its name in each assembly.
        if (at > 0 && (*entries)[at - 1].assembly == entry.assembly)
            continue;
        float score = 0.0f;
        // The assembly that holds more of the parts standing here is the brick they make:
        // a figure's hips and legs are also an assembly of their own.
        if (Fit(item, entry, score, group) && (assembly == nullptr || group.GetSize() > best.GetSize() ||
                                               (group.GetSize() == best.GetSize() && score < bestScore)))
        {
            assembly = entry.assembly;
            bestScore = score;
            best = group;
        }
    }
    return best;
}

// Puts each jointed part of a formed group, in the assembly's order, where its joint lets it
// stand on the part it hangs on: the turn the file gives it about the joint's axis, measured
// against where the file puts that part, is kept (within the limits), any other turn or move
// is dropped, and the part goes along with that part wherever it stands. A part whose pose on
// its own joint changes by more than a little is counted: one that only goes along is not.
u32 LDrawBagGrouping::PoseGroup(const LdrawMapXMLLoader::Assembly& assembly, const BasicArray<u32>& group)
{
    BasicArray<Matrix3D> posed;
    u32 reposed = 0;
    for (u32 member = 0; member < group.GetSize(); ++member)
    {
        const Matrix3D& actual = bag[group[member]].part->transformation;
        const LdrawMapXMLLoader::AssemblyJoint& joint = assembly.parts[member].joint;
        if (!joint.present)
        {
            posed.Append(actual);
            continue;
        }
        // The assembly's coordinates as the part hung on stands in the file, and as it is posed.
        const Matrix3D& onPart = assembly.parts[joint.on].transformation;
        const Matrix3D actualParent = bag[group[joint.on]].part->transformation * InverseOrIdentity(onPart);
        const Matrix3D posedParent = posed[joint.on] * InverseOrIdentity(onPart);
        const Matrix3D& rest = assembly.parts[member].transformation;
        const Matrix3D pose = InverseOrIdentity(actualParent) * actual;
        Matrix3D turn;
        if (joint.turns)
        {
            const float angle = ClampedTurn(TwistAbout(pose * InverseOrIdentity(rest), joint.axis), joint);
            turn.SetRotation(joint.axis, angle, Vector3(), joint.point);
        }
        const Matrix3D allowed = turn * rest;
        if (!IsSamePlacement(pose, allowed))
            ++reposed;
        posed.Append(posedParent * allowed);
    }
    for (u32 member = 0; member < group.GetSize(); ++member)
        bag[group[member]].part->transformation = posed[member];
    return reposed;
}

} // namespace VARO
