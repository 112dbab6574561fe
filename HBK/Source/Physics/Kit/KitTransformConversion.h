#pragma once

#include "Physics/Kit/KitTransform.h"

#include <LinearMath/btTransform.h>

namespace VARO {

// Kit layer only: the Bullet form of a kit vector.
inline btVector3 ToBulletVector(const double v[3])
{
    return btVector3(v[0], v[1], v[2]);
}

// Kit layer only: the Bullet form of a kit transform.
inline btTransform ToBulletTransform(const KitTransform& transform)
{
    const double* m = transform.m;
    const btMatrix3x3 basis(m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]);
    return btTransform(basis, btVector3(m[12], m[13], m[14]));
}

// Kit layer only: a Bullet transform as a kit transform, every digit kept.
inline KitTransform FromBulletTransform(const btTransform& transform)
{
    KitTransform result;
    const btMatrix3x3& basis = transform.getBasis();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result.m[4 * column + row] = basis[row][column];
    const btVector3& origin = transform.getOrigin();
    result.m[12] = origin.x();
    result.m[13] = origin.y();
    result.m[14] = origin.z();
    return result;
}

} // namespace VARO
