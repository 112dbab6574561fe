/*
 * Keeps a mutex-guarded list of raw geometry pointers and inflates or restores all its members
 * together. Each public method takes the lock itself and hands the looping to the Locked helpers,
 * which expect it to be held: the mutex is not recursive. Inflate and Restore run under that lock,
 * so they must not call back into the list.
 */
#include "Physics/BulletSharedGeometryList.h"

#include "Physics/BulletPhysicsGeometry.h"

#include <algorithm>

namespace VARO {

void BulletSharedGeometryList::Add(BulletPhysicsGeometry* geometry)
{
    std::lock_guard<std::mutex> lock(mutex);
    geometries.push_back(geometry);
}

void BulletSharedGeometryList::Remove(BulletPhysicsGeometry* geometry)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Erases every entry equal to geometry, so one added twice leaves in one call and an absent
    // one changes nothing.
    geometries.erase(std::remove(geometries.begin(), geometries.end(), geometry), geometries.end());
}

u32 BulletSharedGeometryList::GetCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<u32>(geometries.size());
}

bool BulletSharedGeometryList::Contains(const BulletPhysicsGeometry* geometry) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::find(geometries.begin(), geometries.end(), geometry) != geometries.end();
}

void BulletSharedGeometryList::InflateAll(float delta)
{
    std::lock_guard<std::mutex> lock(mutex);
    InflateAllLocked(delta);
}

void BulletSharedGeometryList::RestoreAll()
{
    std::lock_guard<std::mutex> lock(mutex);
    RestoreAllLocked();
}

void BulletSharedGeometryList::BeginShrink(float delta)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Only the step from 0 to 1 inflates; a nested call just counts, and its delta is ignored.
    if (shrinkDepth++ == 0)
        InflateAllLocked(delta);
}

void BulletSharedGeometryList::EndShrink()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (shrinkDepth == 0)
        return;
    if (--shrinkDepth == 0)
        RestoreAllLocked();
}

bool BulletSharedGeometryList::IsShrunk() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return shrinkDepth > 0;
}

void BulletSharedGeometryList::InflateAllLocked(float delta)
{
    for (BulletPhysicsGeometry* geometry : geometries)
        geometry->Inflate(delta);
}

void BulletSharedGeometryList::RestoreAllLocked()
{
    for (BulletPhysicsGeometry* geometry : geometries)
        geometry->Restore();
}

} // namespace VARO
