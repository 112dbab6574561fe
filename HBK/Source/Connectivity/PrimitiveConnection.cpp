#include "Connectivity/PrimitiveConnection.h"

#include "Base/Assertions.h"
#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Matrix3D.h"
#include "Connectivity/ConnectionFields/ConnectionFieldLineHelper.h"
#include "Connectivity/PrimitiveElement.h"

#include <cmath>

namespace VARO {

namespace {

constexpr float LineTolerance = 0.01f;
// Two balls closer than this share one centre.
constexpr float SameBallCentre = 0.4f;
constexpr float ParallelTolerance = 0.001f;

Vector3 Normalized(Vector3 vector)
{
    vector.Normalize();
    return vector;
}

bool HasLimits(const ConnectionField::Attributes& attributes)
{
    return attributes.hasExtraVectors || attributes.hasAngularLimits || attributes.hasLinearPair ||
           attributes.hasLinearLimits;
}

ConnectionField::ConnectionIndices Mirrored(const ConnectionField::ConnectionIndices& indices)
{
    ConnectionField::ConnectionIndices mirrored;
    mirrored.flipped = indices.flipped;
    for (const ConnectionFieldIndex& index : indices)
        mirrored.Append(ConnectionFieldIndex{index.second, index.first});
    return mirrored;
}

} // namespace

PrimitiveConnection::PrimitiveConnection(const PrimitiveConnectionInfo& info,
                                         const ConnectionField::Attributes& pairAttributes)
    : elementA(info.elementA), elementB(info.elementB)
{
    VARO_ASSERT(elementA && elementB && elementA != elementB, "a connection joins two different elements");
    elementA->SetConnection(elementB, this);
    elementB->SetConnection(elementA, this);
    connections.Append(Connection{info.fieldA, info.fieldB, info.indices, pairAttributes});
    ComputeJointAxes();
}

PrimitiveConnection::~PrimitiveConnection() = default;

bool PrimitiveConnection::AddConnection(const PrimitiveConnectionInfo& info,
                                        const ConnectionField::Attributes& pairAttributes)
{
    if (info.elementA == elementA)
    {
        connections.Append(Connection{info.fieldA, info.fieldB, info.indices, pairAttributes});
    }
    else
    {
        Connection mirrored{info.fieldB, info.fieldA, Mirrored(info.indices), {}};
        ConnectionField::Attributes::Transform(pairAttributes, true, Matrix3D(), Matrix3D(), mirrored.attributes);
        connections.Append(mirrored);
    }
    const u32 formerType = jointType;
    ComputeJointAxes();
    return jointType != formerType || HasLimits(pairAttributes);
}

void PrimitiveConnection::ForceRigid()
{
    jointType = PrimitiveJointType::Rigid;
    attributes.Clear();
}

u32 PrimitiveConnection::JointTypeOfPair(const Connection& pair)
{
    switch (pair.fieldA->GetKind())
    {
    case ConnectionFieldKind::Planar:
    case ConnectionFieldKind::Axle:
        return pair.fieldA->IsRigidWith(pair.fieldB, pair.indices) ? PrimitiveJointType::Rigid
                                                                   : PrimitiveJointType::Hinge;
    case ConnectionFieldKind::Hinge:
        return PrimitiveJointType::Hinge;
    case ConnectionFieldKind::Ball:
        return PrimitiveJointType::Ball;
    case ConnectionFieldKind::Rail:
        return PrimitiveJointType::SlideHinge;
    default:
        return PrimitiveJointType::Rigid;
    }
}

void PrimitiveConnection::ComputeJointAxes()
{
    if (lockState != 0)
        return;
    attributes.Clear();
    VARO_ASSERT(!connections.IsEmpty(), "a connection without field pairs");
    const Connection& first = connections[0];
    jointType = JointTypeOfPair(first);
    if (jointType == PrimitiveJointType::Rigid)
        return;
    first.fieldA->GetJointFrame(true, first.fieldB, first.indices, axisA, secondaryAxisA, pointA);
    ComputeSideB(first);

    for (u32 i = 1; i < connections.GetSize(); ++i)
    {
        jointType = CombineWith(connections[i]);
        if (jointType == PrimitiveJointType::Rigid)
            return;
    }
    for (const Connection& pair : connections)
    {
        if (HasLimits(pair.attributes))
            attributes.Append(pair.attributes);
    }
}

u32 PrimitiveConnection::CombineWith(const Connection& pair)
{
    using namespace PrimitiveJointType;
    const u32 candidate = JointTypeOfPair(pair);
    if (candidate == Rigid)
        return Rigid;
    Vector3 c;
    Vector3 s;
    Vector3 p;
    pair.fieldA->GetJointFrame(true, pair.fieldB, pair.indices, c, s, p);

    if (jointType == Hinge)
    {
        if (candidate == Hinge)
            return IsSameLine(pointA, axisA, p, c, LineTolerance) ? Hinge : Rigid;
        if (candidate == Ball)
            return IsPointNearLine(pointA, axisA, p, LineTolerance) ? Hinge : Rigid;
        return Rigid;
    }
    if (jointType == Ball)
    {
        if (candidate == Hinge)
        {
            if (!IsPointNearLine(p, c, pointA, LineTolerance))
                return Rigid;
            axisA = c;
            secondaryAxisA = s;
            pointA = p;
            ComputeSideB(pair);
            return Hinge;
        }
        if (candidate == Ball)
        {
            if (Distance(pointA, p) < SameBallCentre)
                return Ball;
            Vector3 otherAxis;
            Vector3 otherSecondary;
            Vector3 q;
            pair.fieldA->GetJointFrame(false, pair.fieldB, pair.indices, otherAxis, otherSecondary, q);
            axisA = Normalized(p - pointA);
            secondaryAxisA = Normalized(axisA.GetPerpendicular());
            axisB = Normalized(q - pointB);
            secondaryAxisB = Normalized(axisB.GetPerpendicular());
            return Hinge;
        }
        return Rigid;
    }
    // A second rail keeps the slide only when it runs parallel to the first; both axes
    // are taken on side A so that they are in one frame.
    if (jointType == SlideHinge && candidate == SlideHinge)
        return std::fabs(std::fabs(c.Dot(axisA)) - 1.0f) <= ParallelTolerance ? SlideHinge : Rigid;
    return Rigid;
}

void PrimitiveConnection::ComputeSideB(const Connection& pair)
{
    pair.fieldA->GetJointFrame(false, pair.fieldB, pair.indices, axisB, secondaryAxisB, pointB);
    if (pair.fieldA->GetKind() == ConnectionFieldKind::Axle)
        MoveAxlePointsOntoOverlap(pair);
}

void PrimitiveConnection::MoveAxlePointsOntoOverlap(const Connection& pair)
{
    const auto* axleA = dynamic_cast<const ConnectionFieldLineHelper*>(pair.fieldA);
    const auto* axleB = dynamic_cast<const ConnectionFieldLineHelper*>(pair.fieldB);
    if (!axleA || !axleB)
        return;
    const Matrix3D worldA = pair.fieldA->GetWorldTransformation();
    const Matrix3D worldB = pair.fieldB->GetWorldTransformation();
    const Vector3 up(0.0f, 1.0f, 0.0f);
    float alongA = 0.0f;
    float alongB = 0.0f;
    ClosestParametersOnRays(worldA.GetTranslation(), up.GetRotated(worldA), axleA->GetLength(),
                            worldB.GetTranslation(), up.GetRotated(worldB), axleB->GetLength(), alongA,
                            alongB);
    pointA = Vector3(0.0f, alongA, 0.0f) * pair.fieldA->GetTransformation();
    pointB = Vector3(0.0f, alongB, 0.0f) * pair.fieldB->GetTransformation();
}

} // namespace VARO
