/*
 * Keeps a plain list in which repeated links stay as repeated entries; Unlink removes one of them
 * and ignores a filter that was never linked.
 */
#include "Physics/BulletShapeCollisionFilter.h"

#include <algorithm>

namespace VARO {

void BulletShapeCollisionFilter::Unlink(const BulletShapeCollisionFilter* other)
{
    const auto found = std::find(ignored.begin(), ignored.end(), other);
    if (found != ignored.end())
        ignored.erase(found);
}

bool BulletShapeCollisionFilter::Ignores(const BulletShapeCollisionFilter* other) const
{
    return std::find(ignored.begin(), ignored.end(), other) != ignored.end();
}

} // namespace VARO
