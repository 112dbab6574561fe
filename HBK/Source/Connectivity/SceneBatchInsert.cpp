#include "Base/TimeSampler.h"
#include "Base/TimeSamplerScope.h"
#include "Connectivity/BatchInsertPhysicsCollisionCallback.h"
#include "Connectivity/BatchInsertPhysicsProgressCallback.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"

#include <cstdlib>

namespace VARO {

namespace {

TimeSampler& CollisionSampler()
{
    static TimeSampler sampler(String("Scene::BatchInsert test collision"), false);
    return sampler;
}

TimeSampler& StructureSampler()
{
    static TimeSampler sampler(String("Scene::BatchInsert update structure"), false);
    return sampler;
}

TimeSampler& PhysicsSampler()
{
    static TimeSampler sampler(String("Scene::BatchInsert build physics"), false);
    return sampler;
}

// The percentage after brick index of count was placed.
u32 PlacingProgress(u32 index, u32 count, bool testCollision)
{
    const float share = static_cast<float>(index) / static_cast<float>(count);
    return testCollision ? static_cast<u32>(share * 33.0f) + 33 : static_cast<u32>(share * 50.0f);
}

template <class Visit> void ForEachElement(Brick* brick, Visit visit)
{
    for (const RefPointer<Part>& part : brick->GetParts())
    {
        for (const RefPointer<PrimitiveElement>& element : part->GetElements())
        {
            if (element && !visit(element.Get()))
                return;
        }
    }
}

// The C library keeps the blocks freed while inserting (hundreds of thousands after a large
// model) in one unsorted list, and sorts at most 10,000 of them into place whenever a request
// misses its caches: left alone, the first requests of the next placement test would sort
// them all, a stall of tens of milliseconds on the first mouse move after a load. Requests
// that miss the caches sort them now, on the inserting thread; on an empty list they cost
// next to nothing.
// Written to, so that no request and its release are optimised away.
void* volatile sortingBlock = nullptr;

void SortFreedBlocks(u32 insertedCount)
{
    constexpr size_t missesEveryCache = 4000;
    const u32 requests = 16 + insertedCount / 256;
    for (u32 i = 0; i < requests; ++i)
    {
        // Never one size twice in a row, so that no request is met by the block just freed.
        void* block = std::malloc(missesEveryCache + 16 * (i % 64));
        sortingBlock = block;
        std::free(block);
    }
    sortingBlock = nullptr;
}

} // namespace

void Scene::BatchInsert(const BasicArray<RefPointer<Brick>>& inserted, BasicArray<RefPointer<Brick>>& notInserted,
                        BatchInsertProgressCallback* progress, bool testCollision,
                        BatchInsertCollisionObserver* observer)
{
    if (inserted.IsEmpty())
    {
        if (progress)
            progress->OnProgress(100);
        return;
    }
    if (progress)
        progress->OnProgress(0);
    EndActiveManipulator();
    BatchInsertPhysicsCollisionCallback collisions(observer);
    BatchPlacement placement;
    const bool placed = RunBatchPhases(inserted, collisions, progress, testCollision, placement);
    SortFreedBlocks(inserted.GetSize());
    if (!placed)
        return;
    notInserted = collisions.GetRejected();
    for (const RefPointer<Brick>& brick : placement.failed)
        notInserted.Append(brick);
    if (progress)
        progress->OnProgress(100);
}

bool Scene::RunBatchPhases(const BasicArray<RefPointer<Brick>>& inserted,
                           BatchInsertPhysicsCollisionCallback& collisions,
                           BatchInsertProgressCallback* progress, bool testCollision,
                           BatchPlacement& placement)
{
    UpdateScope update(this);
    if (testCollision && collisionTestEnabled && !TestBatchCollisions(inserted, collisions, progress))
        return false;
    EndActiveManipulator();
    physicsScene->BeginUpdate();
    if (!PlaceBatch(inserted, collisions, progress, testCollision, placement))
    {
        CancelBatch(placement);
        return false;
    }
    DetachFailedBricks(placement.failed);
    if (!BuildBatchPhysics(progress, testCollision))
    {
        // The physics bracket is still open: the cancel takes the bricks out inside it.
        CancelBatch(placement);
        return false;
    }
    return true;
}

bool Scene::TestBatchCollisions(const BasicArray<RefPointer<Brick>>& inserted,
                                BatchInsertPhysicsCollisionCallback& collisions,
                                BatchInsertProgressCallback* progress)
{
    TimeSamplerScope timed(CollisionSampler());
    BasicArray<BaseBrickPhysicsPrimitiveElement*> tested;
    BasicArray<Matrix3D> placements;
    for (const RefPointer<Brick>& brick : inserted)
    {
        ForEachElement(brick.Get(), [&](PrimitiveElement* element) {
            if (element->GetPhysicsElement())
            {
                tested.Append(element->GetPhysicsElement());
                placements.Append(element->GetStoredTransformation());
            }
            return true;
        });
    }
    BatchInsertPhysicsProgressCallback physicsProgress(progress, 0, 33);
    const PlacementTest answer =
        physicsScene->TestInsertPrimitiveElements(tested.GetSize(), tested.GetData(), placements.GetData(),
                                                  &collisions, progress ? &physicsProgress : nullptr);
    return !progress ||
           (answer != PlacementTest::Stopped && physicsProgress.ShouldGoOn() && progress->OnProgress(33));
}

bool Scene::PlaceBatch(const BasicArray<RefPointer<Brick>>& inserted,
                       const BatchInsertPhysicsCollisionCallback& collisions, BatchInsertProgressCallback* progress,
                       bool testCollision, BatchPlacement& placement)
{
    TimeSamplerScope timed(StructureSampler());
    const u32 count = inserted.GetSize();
    for (u32 i = 0; i < count; ++i)
    {
        Brick* brick = inserted[i].Get();
        const auto goOn = [&]() {
            return !progress || progress->OnProgress(PlacingProgress(i, count, testCollision));
        };
        // Also asked here: refused bricks and bricks that do not fit place no element.
        if (!goOn())
            return false;
        if (collisions.IsRejected(brick))
            continue;
        bool fits = true;
        bool cancelled = false;
        ForEachElement(brick, [&](PrimitiveElement* element) {
            ConnectionResult result;
            if (!CanConnect(element, element->GetStoredTransformation(), result))
            {
                placement.failed.Append(inserted[i]);
                fits = false;
                return false;
            }
            InsertPrimitiveElement(element, result);
            placement.elements.Append(RefPointer<PrimitiveElement>(element));
            cancelled = !goOn();
            return !cancelled;
        });
        if (cancelled)
            return false;
        if (fits)
        {
            AddToBrickList(brick);
            placement.bricks.Append(inserted[i]);
        }
    }
    return !progress || progress->OnProgress(testCollision ? 67 : 50);
}

void Scene::DetachFailedBricks(const BasicArray<RefPointer<Brick>>& failed)
{
    BasicArray<RefPointer<PrimitiveElement>> partlyPlaced;
    for (const RefPointer<Brick>& brick : failed)
    {
        ForEachElement(brick.Get(), [&](PrimitiveElement* element) {
            if (element->GetPrimitiveRigidElement())
                partlyPlaced.Append(RefPointer<PrimitiveElement>(element));
            return true;
        });
    }
    DetachPrimitiveElements(partlyPlaced, false);
}

bool Scene::BuildBatchPhysics(BatchInsertProgressCallback* progress, bool testCollision)
{
    TimeSamplerScope timed(PhysicsSampler());
    BatchInsertPhysicsProgressCallback physicsProgress(progress, testCollision ? 67 : 50, 100);
    if (!physicsScene->EndUpdate(progress ? &physicsProgress : nullptr))
        return false;
    elementsChanged = true;
    return true;
}

void Scene::CancelBatch(const BatchPlacement& placement)
{
    Remove(placement.bricks, false);
    BasicArray<RefPointer<PrimitiveElement>> leftOver;
    for (const RefPointer<PrimitiveElement>& element : placement.elements)
    {
        if (element->GetPrimitiveRigidElement() && primitiveElements.Contains(element))
            leftOver.Append(element);
    }
    DetachPrimitiveElements(leftOver, false);
    physicsScene->EndUpdate();
    elementsChanged = true;
}

} // namespace VARO
