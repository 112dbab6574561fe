/*
 * Joins two fields rigidly at one point, with no freedom to turn. TestConnection accepts only
 * placements that already agree closely, while SnapOnto takes a partner tilted up to a limit
 * chosen by type and computes the placement that agrees. In both, this field's axes value decides
 * whether the x axes count or only the y axes.
 */
#include "ConnectionFields/ConnectionFieldFixed.h"

#include "ConnectionFields/ConnectionFieldGeometry.h"
#include "ConnectionFields/ConnectionFieldMath.h"

namespace VARO {

using namespace ConnectionFieldMath;

namespace {

bool IsWideCatchType(u32 type)
{
    return type == ConnectionFieldFixed::WideCatchTypeEven || type == ConnectionFieldFixed::WideCatchTypeOdd;
}

} // namespace

// Both catch limits follow from the type. Types 20 and 21 get a squared radius of 16, a distance
// of 4, and a cosine that allows about 78.75 degrees of tilt; other types get about 0.63 and 45
// degrees.
ConnectionFieldFixed::ConnectionFieldFixed(const Matrix3D& transformation, u32 type, u32 axesToMatch)
    : ConnectionFieldPointHelper(Kind, type, transformation), axes(axesToMatch),
      snapRadiusSquared(IsWideCatchType(type) ? 16.0f : 0.4f),
      minimumCosine(IsWideCatchType(type) ? 0.19509035f : ConnectionFieldGeometry::Cos45)
{
}

RefPointer<ConnectionFieldFixed> ConnectionFieldFixed::Create(const Matrix3D& transformation, u32 type,
                                                              u32 axes)
{
    return RefPointer<ConnectionFieldFixed>(new ConnectionFieldFixed(transformation, type, axes));
}

RefPointer<ConnectionField> ConnectionFieldFixed::Clone() const
{
    return RefPointer<ConnectionField>(new ConnectionFieldFixed(*this));
}

void ConnectionFieldFixed::GetJointFrame(bool, const ConnectionField*, const ConnectionIndices&, Vector3&,
                                         Vector3&, Vector3&) const
{
}

u32 ConnectionFieldFixed::GetConnectionFlags(const ConnectionField*, const ConnectionIndices&) const
{
    return ConnectionResult::Rigid;
}

bool ConnectionFieldFixed::IsRigidWith(const ConnectionField*, const ConnectionIndices&) const
{
    return true;
}

u32 ConnectionFieldFixed::ClassifyConnection(u32, u32, const u32*) const
{
    return 2;
}

u32 ConnectionFieldFixed::TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                                         const Matrix3D& otherTransformation, ConnectionIndices&) const
{
    // Only the kind is checked this early, because an aligned field of another pair must give
    // Blocked, not None. The pair test at the end needs more than neighbouring numbers: 4 ^ 5 is 1
    // and connects, 5 ^ 6 is 3 and blocks.
    if (!IsSameKind(other))
        return ConnectionResult::None;
    if (!(DistanceSquared(GetOrigin(transformation), GetOrigin(otherTransformation)) <
          CoincidentDistanceSquared))
        return ConnectionResult::None;
    if (!GetAxisY(transformation).IsEqual(GetAxisY(otherTransformation), AxisTolerance))
        return ConnectionResult::None;
    if (axes != AxisYOnly && !GetAxisX(transformation).IsEqual(GetAxisX(otherTransformation), AxisTolerance))
        return ConnectionResult::None;
    // Aligned halves of different pairs sit in each other's way.
    return (GetType() ^ other->GetType()) == 1 ? ConnectionResult::Rigid : ConnectionResult::Blocked;
}

u32 ConnectionFieldFixed::SnapOnto(const Matrix3D& transformation, const ConnectionFieldPointHelper& other,
                                   const Matrix3D& otherTransformation, const Vector3& reference,
                                   float maxDistanceSquared, float& distanceSquared,
                                   Matrix3D& snappedTransformation) const
{
    if (IsFull() || other.IsFull())
        return ConnectionResult::None;
    const Vector3 axisA = GetAxisY(transformation);
    const Vector3 axisB = GetAxisY(otherTransformation);
    const float cosine = Dot(axisA, axisB);
    if (cosine < minimumCosine)
        return ConnectionResult::None;

    Matrix3D snapped;
    if (axes != AxisYOnly)
    {
        if (Dot(GetAxisX(transformation), GetAxisX(otherTransformation)) < minimumCosine)
            return ConnectionResult::None;
        // Orientation and origin are both taken over from this field, so the partner's own turn
        // about y is lost.
        snapped = transformation;
    }
    else
    {
        snapped = otherTransformation;
        // The partner takes the shortest turn that brings its y axis onto this one and keeps its
        // own spin about it. Below about a quarter of a degree the turn is skipped, since the
        // cross product of nearly parallel axes is too short to give a dependable direction.
        if (cosine < 0.99999f)
        {
            const float angle = ConnectionFieldGeometry::AngleFromCosine(cosine);
            snapped =
                ConnectionFieldGeometry::RotationAbout(Cross(axisB, axisA), angle) * otherTransformation;
        }
        // This has to follow the rotation, which runs about the world origin and so swings the
        // translation along with the axes.
        snapped.SetTranslation(GetOrigin(transformation));
    }

    const float referenceDistanceSquared = DistanceSquared(reference, GetOrigin(snapped));
    if (!(referenceDistanceSquared < maxDistanceSquared))
        return ConnectionResult::None;
    distanceSquared = referenceDistanceSquared;
    snappedTransformation = snapped;
    return ConnectionResult::Rigid;
}

} // namespace VARO
