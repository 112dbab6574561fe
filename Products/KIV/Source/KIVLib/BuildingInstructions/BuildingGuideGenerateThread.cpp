/*
 * Runs a whole generation on the worker and leaves its result in an atomic, from which
 * OnGenerationDone later tells the generator success or failure.
 */
#include "KIVLib/BuildingInstructions/BuildingGuideGenerateThread.h"

#include "Connectivity/Scene.h"
#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGenerator.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"

namespace VARO {

BuildingGuideGenerateThread::BuildingGuideGenerateThread(BuildingGuideGenerator& owner,
                                                         BGAutomaticApplication& generating, float viewWidth,
                                                         float viewHeight)
    : generator(owner), application(generating), width(viewWidth), height(viewHeight)
{
}

BuildingGuideGenerateThread::~BuildingGuideGenerateThread() = default;

bool BuildingGuideGenerateThread::Run()
{
    application.SetViewSize(width, height);
    Scene* scene = application.GetScene();
    BaseBrickPhysicsScene* physics = scene ? scene->GetPhysicsScene() : nullptr;
    // Shared boxes and spheres shrink a little, so that bricks pressed together still slide out.
    if (physics)
        physics->SetSharedGeometryMargin(true);
    const int generated = application.GenerateAll();
    // A failed generation comes back as a return value, so the margin is switched off again for it
    // too.
    if (physics)
        physics->SetSharedGeometryMargin(false);
    application.ApplyTopLevelEvents();
    // Stored last with release order: a reader that acquires the result also sees the events
    // applied above.
    result.store(generated, std::memory_order_release);
    return generated >= 0;
}

void BuildingGuideGenerateThread::OnGenerationDone()
{
    // An abort counts as a failure even if the worker had already stored a good result.
    generator.Finish(!IsAborted() && GetResult() != -1);
}

} // namespace VARO
