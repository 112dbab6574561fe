#pragma once

#include "Base/Types.h"

#include <mutex>
#include <vector>

namespace VARO {

class BulletPhysicsGeometry;

// The geometries whose margin a physics scene shrinks and restores. Holds no references:
// a geometry leaves the list when it dies, so the list never names freed memory. Shared
// between the physics object and its geometries, so either may go first.
class BulletSharedGeometryList
{
public:
    void Add(BulletPhysicsGeometry* geometry);
    void Remove(BulletPhysicsGeometry* geometry);
    u32 GetCount() const;
    bool Contains(const BulletPhysicsGeometry* geometry) const;
    void InflateAll(float delta);
    void RestoreAll();
    // Nested: only the first shrink inflates by delta and only the matching last end
    // restores, so two users of the shrink never take the margin twice or give it back
    // early to each other. An end without a shrink does nothing.
    void BeginShrink(float delta);
    void EndShrink();
    bool IsShrunk() const;

private:
    void InflateAllLocked(float delta);
    void RestoreAllLocked();

    mutable std::mutex mutex;
    std::vector<BulletPhysicsGeometry*> geometries;
    u32 shrinkDepth = 0;
};

} // namespace VARO
