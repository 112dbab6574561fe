/*
 * Joins two fields at a point and leaves them free to turn against each other. TestConnection asks
 * only whether the types fit and the origins coincide, and SnapOnto brings a partner there by
 * moving its origin and leaving its orientation alone. OnConnected fills the joint attributes for
 * flexible types and leaves them untouched for the rest. Flex values have to be set before the
 * connection is made, because FillFlexJoint copies them into the attributes at that moment.
 */
#include "ConnectionFields/ConnectionFieldBall.h"

#include "ConnectionFields/ConnectionFieldGeometry.h"
#include "ConnectionFields/ConnectionFieldMath.h"

namespace VARO {

using namespace ConnectionFieldMath;
using ConnectionFieldGeometry::Pi;

ConnectionFieldBall::ConnectionFieldBall(const Matrix3D& transformation, u32 type)
    : ConnectionFieldPointHelper(Kind, type, transformation),
      // The fourth value starts at zero too: a flexible ball read without flex values
      // still hands a defined value to its joint.
      flex{-Pi, Pi, Pi, 0.0f, 0.0f}
{
}

RefPointer<ConnectionFieldBall> ConnectionFieldBall::Create(const Matrix3D& transformation, u32 type)
{
    return RefPointer<ConnectionFieldBall>(new ConnectionFieldBall(transformation, type));
}

void ConnectionFieldBall::SetFlexAttributes(float flex1, float flex2, float flex3, float flex4, float flex5)
{
    flex[0] = flex1;
    flex[1] = flex2;
    flex[2] = flex3;
    flex[3] = flex4;
    flex[4] = flex5;
    // Records that values were given, not left at the constructor's defaults; FillFlexJoint uses
    // this to choose which half supplies the joint.
    hasFlex = 1;
}

void ConnectionFieldBall::FillFlexJoint(const ConnectionFieldBall* other, const ConnectionIndices& match,
                                        Attributes& attributes) const
{
    attributes.excludeCollision = 1;
    attributes.hasExtraVectors = 1;
    attributes.hasAngularLimits = 1;
    GetJointFrame(true, other, match, attributes.axisA, attributes.secondaryAxisA, attributes.pointA);
    GetJointFrame(false, other, match, attributes.axisB, attributes.secondaryAxisB, attributes.pointB);
    // This ball's own values win when it has them, even if the partner has some too. Without a
    // partner they are used as well, defaults included, since there is nothing else to read.
    if (hasFlex || !other)
    {
        attributes.extraVector2 = Vector3(flex[3], flex[4], flex[4]);
        attributes.angularMinimum.x = flex[0];
        attributes.angularMaximum.x = flex[1];
        attributes.angularValue = flex[2];
        return;
    }
    // The values belong to the other side of the joint: mirror the turn range.
    attributes.extraVector2 = Vector3(other->flex[3], other->flex[4], other->flex[4]);
    // The minimum comes from the other's maximum and the reverse, so the range stays ordered: -0.5
    // to 1.0 becomes -1.0 to 0.5. If neither half was given values, the default range of -Pi to Pi
    // mirrors onto itself.
    attributes.angularMinimum.x = -other->flex[1];
    attributes.angularMaximum.x = -other->flex[0];
    attributes.angularValue = other->flex[2];
}

void ConnectionFieldBall::OnConnected(ConnectionFieldPointHelper* partner, const ConnectionIndices& match,
                                      Attributes& attributes)
{
    if (IsFlexible())
        FillFlexJoint(As<ConnectionFieldBall>(partner), match, attributes);
}

RefPointer<ConnectionField> ConnectionFieldBall::Clone() const
{
    return RefPointer<ConnectionField>(new ConnectionFieldBall(*this));
}

void ConnectionFieldBall::GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices&,
                                        Vector3& axis, Vector3& secondaryAxis, Vector3& point) const
{
    const ConnectionField* field = ofThis ? this : other;
    // With no field on the requested side the outputs keep their values, so FillFlexJoint without
    // a partner fills only the A side.
    if (!field)
        return;
    const Matrix3D& frame = field->GetTransformation();
    axis = Vector3(0.0f, 1.0f, 0.0f).GetRotated(frame);
    secondaryAxis = Vector3(0.0f, 0.0f, 1.0f).GetRotated(frame);
    point = GetOrigin(frame);
}

u32 ConnectionFieldBall::GetConnectionFlags(const ConnectionField*, const ConnectionIndices&) const
{
    return ConnectionResult::Free;
}

bool ConnectionFieldBall::IsRigidWith(const ConnectionField*, const ConnectionIndices&) const
{
    return false;
}

u32 ConnectionFieldBall::ClassifyConnection(u32, u32, const u32*) const
{
    return 2;
}

u32 ConnectionFieldBall::TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                                        const Matrix3D& otherTransformation, ConnectionIndices&) const
{
    if (!CanConnectType(other))
        return ConnectionResult::None;
    const float distanceSquared = DistanceSquared(GetOrigin(transformation), GetOrigin(otherTransformation));
    return distanceSquared < CoincidentDistanceSquared ? ConnectionResult::Free : ConnectionResult::None;
}

u32 ConnectionFieldBall::SnapOnto(const Matrix3D& transformation, const ConnectionFieldPointHelper& other,
                                  const Matrix3D& otherTransformation, const Vector3& reference,
                                  float maxDistanceSquared, float& distanceSquared,
                                  Matrix3D& snappedTransformation) const
{
    if (IsFull() || other.IsFull())
        return ConnectionResult::None;
    const Vector3 origin = GetOrigin(transformation);
    const float referenceDistanceSquared = DistanceSquared(reference, origin);
    // The distance runs from the reference to this ball's origin, where the partner will end up,
    // not to where the partner is now. The negated comparison also turns away a distance that is
    // not a number, and the outputs are written only after it.
    if (!(referenceDistanceSquared < maxDistanceSquared))
        return ConnectionResult::None;
    snappedTransformation = otherTransformation;
    snappedTransformation.SetTranslation(origin);
    distanceSquared = referenceDistanceSquared;
    return ConnectionResult::Rigid | ConnectionResult::Free;
}

} // namespace VARO
