#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Connectivity/CanConnectPhysicsCollisionCallbackHelper.h"

#include <unordered_set>

namespace VARO {

class BatchInsertCollisionObserver;
class Brick;

// The collision test of a batch insertion: allows every contact so that the test runs
// through all bricks, and instead rejects the brick of a volume that sinks into another
// one where the two do not connect.
class BatchInsertPhysicsCollisionCallback : public CanConnectPhysicsCollisionCallbackHelper
{
public:
    explicit BatchInsertPhysicsCollisionCallback(BatchInsertCollisionObserver* collisionObserver)
        : observer(collisionObserver)
    {
    }

    using CanConnectPhysicsCollisionCallbackHelper::IsAllowed;
    u32 IsAllowed(BaseBrickPhysicsPrimitiveElement* a, u32 volumeA, BaseBrickPhysicsPrimitiveElement* b,
                  u32 volumeB) override;
    // An element of a rejected brick: later elements need not meet it, unless an observer
    // wants to hear of every contact with it.
    bool IsRefused(BaseBrickPhysicsPrimitiveElement* element) override;

    // In the order rejected, each once.
    const BasicArray<RefPointer<Brick>>& GetRejected() const { return rejected; }
    bool IsRejected(Brick* brick) const { return rejectedSet.count(brick) != 0; }

private:
    void Reject(Brick* brick);

    BasicArray<RefPointer<Brick>> rejected;
    // The same bricks, for lookups in constant time: a hostile file may hold thousands of
    // copies of one brick in one place.
    std::unordered_set<const Brick*> rejectedSet;
    BatchInsertCollisionObserver* observer;
};

} // namespace VARO
