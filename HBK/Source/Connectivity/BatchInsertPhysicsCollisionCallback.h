#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Connectivity/CanConnectPhysicsCollisionCallbackHelper.h"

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

    // In the order rejected, each once.
    const BasicArray<RefPointer<Brick>>& GetRejected() const { return rejected; }
    bool IsRejected(Brick* brick) const { return rejected.Contains(RefPointer<Brick>(brick)); }

private:
    BasicArray<RefPointer<Brick>> rejected;
    BatchInsertCollisionObserver* observer;
};

} // namespace VARO
