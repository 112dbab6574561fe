#pragma once

#include "Connectivity/Scene.h"
#include "PhysicsInterfaces/PhysicsProgressCallback.h"

namespace VARO {

// Hands the progress of a physics step of a batch insertion on to its callback, as the
// percentages from first to last.
class BatchInsertPhysicsProgressCallback : public PhysicsProgressCallback
{
public:
    BatchInsertPhysicsProgressCallback(Scene::BatchInsertProgressCallback* callback, u32 firstPercent,
                                       u32 lastPercent)
        : progress(callback), first(firstPercent), last(lastPercent)
    {
    }
    ~BatchInsertPhysicsProgressCallback() = default;

    bool Progress(u32 index, u32 count) override
    {
        const float share = count ? static_cast<float>(index) / static_cast<float>(count) : 0.0f;
        goOn = progress->OnProgress(first + static_cast<u32>(share * static_cast<float>(last - first)));
        return goOn;
    }

    bool ShouldGoOn() const { return goOn; }

private:
    bool goOn = true;
    Scene::BatchInsertProgressCallback* progress;
    u32 first;
    u32 last;
};

} // namespace VARO
