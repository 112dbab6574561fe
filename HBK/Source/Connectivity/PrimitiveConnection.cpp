/*
 * Reduces the field pairs joining two elements to a single joint and the limits that go with it.
 * The constructor registers the connection with both elements and stores the first pair;
 * AddConnection stores later ones, turned so that fieldA lies on elementA. After each addition
 * ComputeJointAxes works the joint out again, starting with the first pair and combining the
 * others one by one. Joint frames are kept relative to their elements, so GetJointFrame applies
 * the element's stored transformation.
 */
#include "Connectivity/PrimitiveConnection.h"

#include "Base/Assertions.h"
#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Matrix3D.h"
#include "ConnectionFields/ConnectionFieldLineHelper.h"
#include "Connectivity/PrimitiveElement.h"


namespace VARO {

namespace {

bool HasLimits(const ConnectionField::Attributes& attributes)
{
    return attributes.hasExtraVectors || attributes.hasAngularLimits || attributes.hasLinearPair ||
           attributes.hasLinearLimits;
}

// The pair (3, 7) becomes (7, 3); the flipped flag carries over unchanged.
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
    // Most connections keep the one pair they start with: room for more is made when
    // a second comes, not for every connection of a model.
    connections.Reserve(1);
    connections.Append(Connection{info.fieldA, info.fieldB, info.indices, pairAttributes});
    ComputeJointAxes();
}

PrimitiveConnection::~PrimitiveConnection() = default;

bool PrimitiveConnection::AddConnection(const PrimitiveConnectionInfo& info,
                                        const ConnectionField::Attributes& pairAttributes)
{
    // Whatever does not start at elementA is taken as the same two elements the other way round,
    // so info must join exactly these two. Fields, indices and attributes are turned together, as
    // joint type and frames are read from fieldA's side.
    if (info.elementA == elementA)
    {
        connections.Append(Connection{info.fieldA, info.fieldB, info.indices, pairAttributes});
    }
    else
    {
        ConnectionField::Attributes mirrored;
        ConnectionField::Attributes::Transform(pairAttributes, true, Matrix3D(), Matrix3D(), mirrored);
        connections.Append(Connection{info.fieldB, info.fieldA, Mirrored(info.indices), mirrored});
    }
    const u32 formerType = joint.GetType();
    ComputeJointAxes();
    // False means that the joint type stayed the same and the new pair has no limits.
    return joint.GetType() != formerType || HasLimits(pairAttributes);
}

void PrimitiveConnection::ForceRigid()
{
    // Holds until ComputeJointAxes next works the joint out from the pairs, which the next
    // AddConnection does unless lockState stops it.
    joint.Start(PrimitiveJointType::Rigid, JointFrame{}, JointFrame{});
    attributes.Clear();
}

JointFrame PrimitiveConnection::GetJointFrame(const PrimitiveElement* element) const
{
    const JointFrame& frame = element == elementA ? joint.GetSideA() : joint.GetSideB();
    return frame.TransformedBy(element->GetStoredTransformation());
}

u32 PrimitiveConnection::JointTypeOfPair(const Connection& pair)
{
    // fieldA's kind alone picks the case; fieldB only has a say in whether a planar or axle pair
    // is rigid. Kinds not listed count as rigid.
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
    // A nonzero lockState freezes joint and limits, though AddConnection still stores its pair.
    if (lockState != 0)
        return;
    attributes.Clear();
    VARO_ASSERT(!connections.IsEmpty(), "a connection without field pairs");
    JointFrame sideA;
    JointFrame sideB;
    const u32 firstType = JointTypeOfPair(connections[0]);
    if (firstType != PrimitiveJointType::Rigid)
        GetPairFrames(connections[0], sideA, sideB);
    joint.Start(firstType, sideA, sideB);

    // Stops as soon as the joint is rigid, so later pairs cannot loosen it.
    for (u32 i = 1; i < connections.GetSize() && !joint.IsRigid(); ++i)
    {
        const u32 candidateType = JointTypeOfPair(connections[i]);
        if (candidateType != PrimitiveJointType::Rigid)
            GetPairFrames(connections[i], sideA, sideB);
        joint.Combine(candidateType, sideA, sideB);
    }
    // attributes was emptied above, so a rigid joint carries no limits.
    if (joint.IsRigid())
        return;
    // Counted first so that the list is given room once, for just the entries it will hold.
    u32 limited = 0;
    for (const Connection& pair : connections)
        limited += HasLimits(pair.attributes.Get()) ? 1 : 0;
    attributes.Reserve(limited);
    for (const Connection& pair : connections)
    {
        if (HasLimits(pair.attributes.Get()))
            attributes.Append(pair.attributes.Get());
    }
}

void PrimitiveConnection::GetPairFrames(const Connection& pair, JointFrame& sideA, JointFrame& sideB)
{
    pair.fieldA->GetJointFrame(true, pair.fieldB, pair.indices, sideA.axis, sideA.secondaryAxis, sideA.point);
    pair.fieldA->GetJointFrame(false, pair.fieldB, pair.indices, sideB.axis, sideB.secondaryAxis, sideB.point);
    if (pair.fieldA->GetKind() == ConnectionFieldKind::Axle)
        MoveAxlePointsOntoOverlap(pair, sideA, sideB);
}

void PrimitiveConnection::MoveAxlePointsOntoOverlap(const Connection& pair, JointFrame& sideA, JointFrame& sideB)
{
    const auto* axleA = dynamic_cast<const ConnectionFieldLineHelper*>(pair.fieldA);
    const auto* axleB = dynamic_cast<const ConnectionFieldLineHelper*>(pair.fieldB);
    // Without a length on both sides there is no overlap to find, and the points from the fields
    // stay.
    if (!axleA || !axleB)
        return;
    const Matrix3D worldA = pair.fieldA->GetWorldTransformation();
    const Matrix3D worldB = pair.fieldB->GetWorldTransformation();
    const Vector3 up(0.0f, 1.0f, 0.0f);
    float alongA = 0.0f;
    float alongB = 0.0f;
    // Measured in the world, as the fields lie on different elements. Each result is a distance
    // along its field's Y axis: alongA of 2.5 is the point (0, 2.5, 0) of fieldA, which the
    // field's transformation then brings into the frame GetJointFrame starts from.
    ClosestParametersOnRays(worldA.GetTranslation(), up.GetRotated(worldA), axleA->GetLength(),
                            worldB.GetTranslation(), up.GetRotated(worldB), axleB->GetLength(), alongA, alongB);
    sideA.point = Vector3(0.0f, alongA, 0.0f) * pair.fieldA->GetTransformation();
    sideB.point = Vector3(0.0f, alongB, 0.0f) * pair.fieldB->GetTransformation();
}

} // namespace VARO
