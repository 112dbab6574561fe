#pragma once

#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

namespace VARO {

// The key of a shared physics shape: each size counted in whole steps of the sharing
// tolerance. Unlike a comparison with tolerance this is a strict order, so which shape a
// request finds never depends on the order in which shapes were made.
struct ShapeCacheKey
{
    // Boxes and capsules share below 1e-5 per size, spheres below 0.001 of radius.
    static constexpr double BoxStep = 1e-5;
    static constexpr double SphereStep = 0.001;

    static ShapeCacheKey FromSizes(const Vector3& sizes, double step);
    static ShapeCacheKey FromSize(float size, double step);

    // The size every request of this key is given: the step it stands for.
    Vector3 GetSizes(double step) const;

    bool operator<(const ShapeCacheKey& other) const;
    bool operator==(const ShapeCacheKey& other) const = default;

    s64 x = 0;
    s64 y = 0;
    s64 z = 0;
};

} // namespace VARO
