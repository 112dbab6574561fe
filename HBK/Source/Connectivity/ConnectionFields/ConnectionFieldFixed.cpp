/*
 * Implements a connection point that fixes its partner's orientation as well as its position.
 * FindSnap and FindSnapInView each apply their own nearness test and then hand over to SnapFixed,
 * which checks occupancy and tilt and works out the partner's new transformation. TestConnection
 * judges two fields as they stand, with far tighter tolerances, and tells a matching pair from a
 * blocking one. Connect and Disconnect keep the occupied flag on both halves, and IsFull reports
 * it to picking and snapping.
 */
#include "Connectivity/ConnectionFields/ConnectionFieldFixed.h"

#include "Connectivity/ConnectionFields/ConnectionFieldGeometry.h"
#include "Connectivity/ConnectionFields/ConnectionFieldMath.h"

namespace VARO {

using namespace ConnectionFieldMath;

namespace {

// Squared: origins less than 0.04 units apart count as coincident.
constexpr float CoincidentDistanceSquared = 0.0016f;
constexpr float AxisTolerance = 0.01f;
constexpr float PickRadiusSquared = 0.16f;

bool IsWideCatchType(u32 type)
{
    return type == ConnectionFieldFixed::WideCatchTypeEven || type == ConnectionFieldFixed::WideCatchTypeOdd;
}

} // namespace

// Ordinary types snap within about 0.63 units (0.4 squared units) and up to 45 degrees of tilt.
// The wide types reach 4 units (16 squared) and about 78.75 degrees, whose cosine is 0.195.
ConnectionFieldFixed::ConnectionFieldFixed(const Matrix3D& transformation, u32 type, u32 axes)
    : ConnectionFieldPointHelper(ConnectionFieldKind::Fixed, type, transformation), pairIndex(type >> 1),
      axes(axes), snapRadiusSquared(IsWideCatchType(type) ? 16.0f : 0.4f),
      minimumCosine(IsWideCatchType(type) ? 0.19509035f : ConnectionFieldGeometry::Cos45)
{
}

RefPointer<ConnectionFieldFixed> ConnectionFieldFixed::Create(const Matrix3D& transformation, u32 type,
                                                              u32 axes)
{
    return RefPointer<ConnectionFieldFixed>(new ConnectionFieldFixed(transformation, type, axes));
}

ConnectionFieldFixed* ConnectionFieldFixed::AsFixed(ConnectionField* field)
{
    return dynamic_cast<ConnectionFieldFixed*>(field);
}

void ConnectionFieldFixed::Connect(ConnectionField* other, const ConnectionIndices& match,
                                   Attributes& attributes)
{
    // Set even when other is null or of another class; only the partner's mark depends on the
    // cast.
    occupied = 1;
    if (ConnectionFieldFixed* otherFixed = AsFixed(other))
        otherFixed->occupied = 1;
    NotifyConnect(this, other, match, attributes);
}

void ConnectionFieldFixed::Disconnect(ConnectionField* other, const ConnectionIndices& match)
{
    occupied = 0;
    if (ConnectionFieldFixed* otherFixed = AsFixed(other))
        otherFixed->occupied = 0;
    NotifyDisconnect(this, other, match);
}

RefPointer<ConnectionField> ConnectionFieldFixed::Clone() const
{
    // The occupied flag is copied as well, so a clone of a joined field starts out full.
    return RefPointer<ConnectionField>(new ConnectionFieldFixed(*this));
}

// The outputs may be written although the ray is then rejected, so they count only when 1 is
// returned.
u32 ConnectionFieldFixed::PickRay(const Matrix3D& transformation, const Vector3& rayOrigin,
                                  const Vector3& rayDirection, float maxDistanceSquared,
                                  float& distanceSquared, u32& pointIndex, Matrix3D& localFrame) const
{
    if (IsFull())
        return 0;
    const Vector3 origin = GetOrigin(transformation);
    distanceSquared = DistanceSquared(rayOrigin, origin);
    if (!(distanceSquared < maxDistanceSquared))
        return 0;
    pointIndex = 0;
    localFrame.SetIdentity();
    Vector3 direction = rayDirection;
    direction.Normalize();
    return RayPointDistanceSquared(rayOrigin, direction, origin) < PickRadiusSquared ? 1 : 0;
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

// Full fields are tested too. Geometry is checked before the types, so fields that are apart or
// misaligned give None even if they form a pair.
u32 ConnectionFieldFixed::TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                                         const Matrix3D& otherTransformation, ConnectionIndices&) const
{
    if (!IsSameKind(other))
        return ConnectionResult::None;
    if (!(DistanceSquared(GetOrigin(transformation), GetOrigin(otherTransformation)) <
          CoincidentDistanceSquared))
        return ConnectionResult::None;
    // The axes must point the same way; opposite directions do not count as aligned.
    if (!GetAxisY(transformation).IsEqual(GetAxisY(otherTransformation), AxisTolerance))
        return ConnectionResult::None;
    // This field's axes value alone decides whether the x axes matter; that of other is not
    // consulted.
    if (axes != AxisYOnly && !GetAxisX(transformation).IsEqual(GetAxisX(otherTransformation), AxisTolerance))
        return ConnectionResult::None;
    // Aligned halves of different pairs sit in each other's way.
    return (GetType() ^ other->GetType()) == 1 ? ConnectionResult::Rigid : ConnectionResult::Blocked;
}

// This field stays put and other is moved onto it. The distance is measured from reference:
// FindSnap passes other's origin, FindSnapInView the eye. Both outputs are written only on
// success.
u32 ConnectionFieldFixed::SnapFixed(const Matrix3D& transformation, const ConnectionField& other,
                                    const Matrix3D& otherTransformation, const Vector3& reference,
                                    float maxDistanceSquared, float& distanceSquared,
                                    Matrix3D& snappedTransformation) const
{
    if (IsFull() || other.IsFull())
        return ConnectionResult::None;
    const Vector3 axisA = GetAxisY(transformation);
    const Vector3 axisB = GetAxisY(otherTransformation);
    const float cosine = Dot(axisA, axisB);
    // Both possible minimum cosines are positive, so this also keeps opposite axes, whose cross
    // product vanishes, away from the rotation below.
    if (cosine < minimumCosine)
        return ConnectionResult::None;

    Matrix3D snapped;
    if (axes != AxisYOnly)
    {
        if (Dot(GetAxisX(transformation), GetAxisX(otherTransformation)) < minimumCosine)
            return ConnectionResult::None;
        // With both axes within the limit, other takes over this field's whole transformation,
        // origin included.
        snapped = transformation;
    }
    else
    {
        // Starting from other's own orientation means it is only tilted until the y axes meet, not
        // turned to match this field's x axis.
        snapped = otherTransformation;
        // Axes less than about 0.26 degrees apart give a cross product too short to serve well as
        // a rotation axis. Skipping the rotation leaves the y axes at most about 0.0045 apart,
        // which is below AxisTolerance.
        if (cosine < 0.99999f)
        {
            const float angle = ConnectionFieldGeometry::AngleFromCosine(cosine);
            snapped =
                ConnectionFieldGeometry::RotationAbout(Cross(axisB, axisA), angle) * otherTransformation;
        }
        // Set after the rotation, because the product can also move the origin.
        snapped.SetTranslation(GetOrigin(transformation));
    }

    const float referenceDistanceSquared = DistanceSquared(reference, GetOrigin(snapped));
    if (!(referenceDistanceSquared < maxDistanceSquared))
        return ConnectionResult::None;
    distanceSquared = referenceDistanceSquared;
    snappedTransformation = snapped;
    return ConnectionResult::Rigid;
}

u32 ConnectionFieldFixed::FindSnap(const Matrix3D& transformation, const ConnectionField* other,
                                   const Matrix3D& otherTransformation, float maxDistanceSquared,
                                   float& distanceSquared, Matrix3D& snappedTransformation) const
{
    if (!IsSameKind(other))
        return ConnectionResult::None;
    const Vector3 otherOrigin = GetOrigin(otherTransformation);
    const float originDistanceSquared = DistanceSquared(GetOrigin(transformation), otherOrigin);
    // The caller's range and this type's own reach must both hold: with a range of 1.0 an ordinary
    // type still stops at 0.4.
    if (!(originDistanceSquared < maxDistanceSquared) || !(originDistanceSquared < snapRadiusSquared))
        return ConnectionResult::None;
    return SnapFixed(transformation, *other, otherTransformation, otherOrigin, maxDistanceSquared,
                     distanceSquared, snappedTransformation);
}

u32 ConnectionFieldFixed::FindSnapInView(const Matrix3D& transformation, const ConnectionField* other,
                                         const Matrix3D& otherTransformation, const Vector3& eyePoint,
                                         const Vector3&, float maxDistanceSquared, float& distanceSquared,
                                         Matrix3D& snappedTransformation) const
{
    if (!IsSameKind(other))
        return ConnectionResult::None;
    // The gap between the origins is not limited directly here; SnapFixed then limits the distance
    // from the eye.
    const float offSightSquared = ConnectionFieldGeometry::SightLineDistanceSquared(
        eyePoint, GetOrigin(otherTransformation), GetOrigin(transformation));
    if (!(offSightSquared < snapRadiusSquared))
        return ConnectionResult::None;
    return SnapFixed(transformation, *other, otherTransformation, eyePoint, maxDistanceSquared,
                     distanceSquared, snappedTransformation);
}

} // namespace VARO
