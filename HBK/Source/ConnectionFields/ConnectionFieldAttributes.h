#pragma once

#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

namespace VARO {

class Matrix3D;

// The joint frame of one connected field pair and its limits, as the fields
// hand it to the connection records and to the physics.
class ConnectionFieldAttributes
{
public:
    static constexpr float Pi = 3.14159265358979323846f;

    Vector3 axisA;
    Vector3 secondaryAxisA;
    Vector3 pointA;
    Vector3 axisB;
    Vector3 secondaryAxisB;
    Vector3 pointB;
    // The second one carries the flex values of a ball field.
    Vector3 extraVector1;
    Vector3 extraVector2;
    Vector3 angularMinimum{-Pi, -Pi, -Pi};
    Vector3 angularMaximum{Pi, Pi, Pi};
    float angularValue = Pi;
    Vector3 linearPair1;
    Vector3 linearPair2;
    Vector3 linearMinimum{-10000.0f, -10000.0f, -10000.0f};
    Vector3 linearMaximum{10000.0f, 10000.0f, 10000.0f};
    u8 hasExtraVectors = 0;
    u8 hasAngularLimits = 0;
    u8 hasLinearPair = 0;
    u8 hasLinearLimits = 0;
    u8 excludeCollision = 0;

    // Re-expresses source in other coordinates: side A by matrixA and side B by matrixB,
    // or with swap the two sides exchanged (limits mirrored). Parts whose flag is clear
    // in source keep target's values; target may be source.
    static void Transform(const ConnectionFieldAttributes& source, bool swap, const Matrix3D& matrixA,
                          const Matrix3D& matrixB, ConnectionFieldAttributes& target);
};

} // namespace VARO
