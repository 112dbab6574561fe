#pragma once

#include "Base/Object.h"
#include "ModelIO/ProgressBarThread.h"

#include <atomic>

namespace VARO {

class BGAutomaticApplication;
class BuildingGuideGenerator;

// Generates one building instruction away from the main thread. It takes the view's size
// when made and reads nothing of the main thread's afterwards.
class BuildingGuideGenerateThread : public Object, public ProgressBarThread
{
public:
    BuildingGuideGenerateThread(BuildingGuideGenerator& owner, BGAutomaticApplication& generating, float viewWidth,
                                float viewHeight);
    ~BuildingGuideGenerateThread() override;

    void SetPercent(u32 percent) { SetProgress(percent); }
    // -1 until a generation has succeeded, also when the thread never ran.
    int GetResult() const { return result.load(std::memory_order_acquire); }
    // On the main thread once the thread has stopped.
    virtual void OnGenerationDone();

protected:
    bool Run() override;

private:
    BuildingGuideGenerator& generator;
    BGAutomaticApplication& application;
    float width;
    float height;
    std::atomic<int> result{-1};
};

} // namespace VARO
