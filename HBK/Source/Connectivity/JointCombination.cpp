#include "Connectivity/JointCombination.h"

#include "Base/Geometry/Matrix3D.h"

#include <cmath>

namespace VARO {

namespace {

constexpr float LineTolerance = 0.01f;
// Two balls closer than this share one centre.
constexpr float SameBallCentre = 0.4f;
constexpr float ParallelTolerance = 0.001f;

Vector3 NormalizedJointCombination(Vector3 vector)
{
    vector.Normalize();
    return vector;
}

} // namespace

JointFrame JointFrame::TransformedBy(const Matrix3D& placement) const
{
    return JointFrame{axis.GetRotated(placement), secondaryAxis.GetRotated(placement), point * placement};
}

void JointCombination::Start(u32 startType, const JointFrame& startA, const JointFrame& startB)
{
    type = startType;
    sideA = startA;
    sideB = startB;
}

void JointCombination::Combine(u32 candidateType, const JointFrame& candidateA, const JointFrame& candidateB)
{
    using namespace PrimitiveJointType;
    if (type == Rigid)
        return;
    if (candidateType == Rigid)
        type = Rigid;
    else if (type == Hinge)
        type = CombineHinge(candidateType, candidateA);
    else if (type == Ball)
        type = CombineBall(candidateType, candidateA, candidateB);
    else if (type == SlideHinge)
        type = CombineSlideHinge(candidateType, candidateA);
    else
        type = Rigid;
}

u32 JointCombination::CombineHinge(u32 candidateType, const JointFrame& candidateA) const
{
    using namespace PrimitiveJointType;
    if (candidateType == Hinge)
        return IsSameLine(sideA.point, sideA.axis, candidateA.point, candidateA.axis, LineTolerance) ? Hinge : Rigid;
    if (candidateType == Ball)
        return IsPointNearLine(sideA.point, sideA.axis, candidateA.point, LineTolerance) ? Hinge : Rigid;
    return Rigid;
}

u32 JointCombination::CombineBall(u32 candidateType, const JointFrame& candidateA, const JointFrame& candidateB)
{
    using namespace PrimitiveJointType;
    if (candidateType == Hinge)
    {
        // The ball centre must lie on the hinge's axis; the hinge's frame then holds.
        if (!IsPointNearLine(candidateA.point, candidateA.axis, sideA.point, LineTolerance))
            return Rigid;
        sideA = candidateA;
        sideB = candidateB;
        return Hinge;
    }
    if (candidateType == Ball)
    {
        if (Distance(sideA.point, candidateA.point) < SameBallCentre)
            return Ball;
        // Two separate balls turn about the line through both centres.
        sideA.axis = NormalizedJointCombination(candidateA.point - sideA.point);
        sideA.secondaryAxis = NormalizedJointCombination(sideA.axis.GetPerpendicular());
        sideB.axis = NormalizedJointCombination(candidateB.point - sideB.point);
        sideB.secondaryAxis = NormalizedJointCombination(sideB.axis.GetPerpendicular());
        return Hinge;
    }
    return Rigid;
}

u32 JointCombination::CombineSlideHinge(u32 candidateType, const JointFrame& candidateA) const
{
    using namespace PrimitiveJointType;
    if (candidateType != SlideHinge)
        return Rigid;
    // A second rail keeps the slide only when it runs parallel to the first; both axes
    // are taken on side A, so that they are in one frame.
    return std::fabs(std::fabs(candidateA.axis.Dot(sideA.axis)) - 1.0f) <= ParallelTolerance ? SlideHinge : Rigid;
}

void JointCombination::NormalizeAxes()
{
    sideA.axis.Normalize();
    sideA.secondaryAxis.Normalize();
    sideB.axis.Normalize();
    sideB.secondaryAxis.Normalize();
}

} // namespace VARO
