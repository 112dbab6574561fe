#pragma once

#include "Connectivity/Scene.h"
#include "PhysicsInterfaces/PhysicsProgressCallback.h"

namespace VARO {

// Hands the physics test's progress on to a batch insertion's callback as 0 to 33 percent.
class BatchInsertPhysicsProgressCallback : public PhysicsProgressCallback
{
public:
    explicit BatchInsertPhysicsProgressCallback(Scene::BatchInsertProgressCallback* callback)
        : progress(callback)
    {
    }
    ~BatchInsertPhysicsProgressCallback() = default;

    bool Progress(u32 index, u32 count) override
    {
        const float share = count ? static_cast<float>(index) / static_cast<float>(count) : 0.0f;
        goOn = progress->OnProgress(static_cast<u32>(share * 33.0f));
        return goOn;
    }

    bool ShouldGoOn() const { return goOn; }

private:
    bool goOn = true;
    Scene::BatchInsertProgressCallback* progress;
};

} // namespace VARO
