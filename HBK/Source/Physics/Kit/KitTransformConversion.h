#pragma once

#include "Physics/Kit/KitTransform.h"

#include <LinearMath/btTransform.h>

namespace VARO {

// Kit layer only: the Bullet form of a kit transform.
inline btTransform ToBulletTransform(const KitTransform& transform)
{
    const double* m = transform.m;
    const btMatrix3x3 basis(m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]);
    return btTransform(basis, btVector3(m[12], m[13], m[14]));
}

} // namespace VARO
