#include "Connectivity/ClickStickCastSimpleUtility.h"

#include <cmath>

namespace VARO {

namespace {

constexpr float UnitTolerance = 1e-5f;
// Compared with the cosines that pick an axis.
constexpr float AxisThreshold = 0.3926991f;
constexpr float QuarterTurn = 1.5707964f;
constexpr float FarAway = 1000.0f;

Vector3 Normalized(const Vector3& direction)
{
    Vector3 unit(direction);
    if (std::fabs(unit.GetLength() - 1.0f) > UnitTolerance)
        unit.Normalize();
    return unit;
}

// The unit axis, negated when the dot product that chose it is negative.
Vector3 SignedAxis(const Vector3& axis, float dot)
{
    return dot < 0.0f ? axis * -1.0f : axis;
}

Vector3 ChooseAxis(u32 mode, const Vector3& a, const Vector3& b)
{
    const Vector3 X(1, 0, 0);
    const Vector3 Y(0, 1, 0);
    const Vector3 Z(0, 0, 1);
    if (mode == 5 || mode == 6)
    {
        if (std::fabs(Dot(b, Z)) >= AxisThreshold)
            return SignedAxis(Z, Dot(b, Z));
        if (std::fabs(Dot(b, Y)) <= std::fabs(Dot(b, X)))
            return SignedAxis(X, Dot(b, X));
        return SignedAxis(Y, Dot(b, Y));
    }
    if (mode == 3 || mode == 4)
    {
        if (std::fabs(Dot(a, Y)) >= AxisThreshold)
            return SignedAxis(Y, Dot(a, Y));
        if (std::fabs(Dot(a, X)) <= std::fabs(Dot(a, Z)))
            return SignedAxis(Z, Dot(a, Z));
        return SignedAxis(X, Dot(a, X));
    }
    const Vector3 c = Cross(a, b);
    if (std::fabs(b.x) <= std::fabs(b.z))
        return SignedAxis(X, Dot(c, X));
    return SignedAxis(Z, Dot(c, Z));
}

} // namespace

ClickStickCastSimpleUtility::ClickStickCastSimpleUtility()
    : dragBounds(-FarAway, -FarAway, -FarAway, FarAway, FarAway, FarAway)
{
}

ClickStickCastSimpleUtility::~ClickStickCastSimpleUtility() = default;

void ClickStickCastSimpleUtility::UpdateDragBounds()
{
    Scene* dragged = GetDraggedScene();
    if (!dragged)
        return;
    BoundingBox box;
    dragged->GetBoundingBox(box, true);
    box.Translate(grabOffset.GetTranslation());
    // The content's box sets how far below the grab point it reaches. It does not become
    // the region the pointer's ray may travel: that box lies about the origin, and the drag
    // point would stop at its faces wherever the user aims.
    lowestPointOffset = -box.GetRotated(grabTransformation).min.y;
}

void ClickStickCastSimpleUtility::SetOrientationFromAxes(u32 mode, const Vector3& a, const Vector3& b)
{
    Reset();
    if (mode == 0)
    {
        grabTransformation.SetIdentity();
    }
    else if (mode <= 6)
    {
        const float angle = mode % 2 == 1 ? QuarterTurn : -QuarterTurn;
        Matrix3D turn;
        turn.SetRotation(ChooseAxis(mode, Normalized(a), Normalized(b)), angle);
        grabTransformation = turn * grabTransformation;
    }
    UpdateDragBounds();
}

} // namespace VARO
