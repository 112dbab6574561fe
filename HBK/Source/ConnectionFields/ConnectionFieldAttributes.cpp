/*
 * Carries a joint frame and its limits into other coordinates and can exchange the two sides on
 * the way. Each side is moved by its own matrix, then the optional parts flagged in source are
 * laid over target's old values, and target is written last. Flags are only ever set here, so a
 * part already flagged in target stays flagged.
 */
#include "ConnectionFields/ConnectionFieldAttributes.h"

#include "Base/Geometry/Matrix3D.h"

namespace VARO {

namespace {

struct Side
{
    Vector3 axis;
    Vector3 secondaryAxis;
    Vector3 point;
};

// The axes are directions and are only rotated; the point also takes the matrix's translation.
Side TransformSide(const Vector3& axis, const Vector3& secondaryAxis, const Vector3& point,
                   const Matrix3D& matrix)
{
    return Side{axis.GetRotated(matrix), secondaryAxis.GetRotated(matrix), point * matrix};
}

} // namespace

void ConnectionFieldAttributes::Transform(const ConnectionFieldAttributes& source, bool swap,
                                          const Matrix3D& matrixA, const Matrix3D& matrixB,
                                          ConnectionFieldAttributes& target)
{
    // Work on a copy so that target may alias source.
    ConnectionFieldAttributes result = target;
    // Each matrix belongs to the side as source names it, so with swap the output of matrixA ends
    // up in side B.
    const Side sideA = TransformSide(source.axisA, source.secondaryAxisA, source.pointA, matrixA);
    const Side sideB = TransformSide(source.axisB, source.secondaryAxisB, source.pointB, matrixB);
    const Side& newA = swap ? sideB : sideA;
    const Side& newB = swap ? sideA : sideB;
    result.axisA = newA.axis;
    result.secondaryAxisA = newA.secondaryAxis;
    result.pointA = newA.point;
    result.axisB = newB.axis;
    result.secondaryAxisB = newB.secondaryAxis;
    result.pointB = newB.point;

    if (source.hasExtraVectors)
    {
        result.extraVector1 = source.extraVector1;
        result.extraVector2 = source.extraVector2;
        result.hasExtraVectors = 1;
    }
    if (source.hasAngularLimits)
    {
        // Swapping negates the bounds and makes them trade places, so the minimum stays the lower
        // one: -0.5 to 1 becomes -1 to 0.5.
        result.angularMinimum = swap ? -source.angularMaximum : source.angularMinimum;
        result.angularMaximum = swap ? -source.angularMinimum : source.angularMaximum;
        result.angularValue = source.angularValue;
        result.hasAngularLimits = 1;
    }
    if (source.hasLinearPair)
    {
        result.linearPair1 = source.linearPair1;
        result.linearPair2 = source.linearPair2;
        result.hasLinearPair = 1;
    }
    if (source.hasLinearLimits)
    {
        result.linearMinimum = swap ? -source.linearMaximum : source.linearMinimum;
        result.linearMaximum = swap ? -source.linearMinimum : source.linearMaximum;
        result.hasLinearLimits = 1;
    }
    result.excludeCollision = source.excludeCollision;
    target = result;
}

} // namespace VARO
