#include "Base/TimeSampler.h"
#include "Base/TimeSamplerScope.h"
#include "Connectivity/BatchInsertPhysicsCollisionCallback.h"
#include "Connectivity/BatchInsertPhysicsProgressCallback.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"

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
    BeginUpdate();
    BatchInsertPhysicsCollisionCallback collisions(observer);
    const bool collisionPhase = testCollision && collisionTestEnabled;

    if (collisionPhase)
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
        BatchInsertPhysicsProgressCallback physicsProgress(progress);
        const PlacementTest answer =
            physicsScene->TestInsertPrimitiveElements(tested.GetSize(), tested.GetData(), placements.GetData(),
                                                      &collisions, progress ? &physicsProgress : nullptr);
        if (progress && (answer == PlacementTest::Stopped || !physicsProgress.ShouldGoOn() ||
                         !progress->OnProgress(33)))
        {
            EndUpdate();
            return;
        }
    }

    EndActiveManipulator();
    physicsScene->BeginUpdate();
    // Everything this call placed, so that a cancel can take back exactly that.
    BasicArray<RefPointer<PrimitiveElement>> placedHere;
    BasicArray<RefPointer<Brick>> bricksHere;
    BasicArray<RefPointer<Brick>> failed;
    auto cancel = [&]() {
        Remove(bricksHere, false);
        BasicArray<RefPointer<PrimitiveElement>> leftOver;
        for (const RefPointer<PrimitiveElement>& element : placedHere)
        {
            if (element->GetPrimitiveRigidElement() && primitiveElements.Contains(element))
                leftOver.Append(element);
        }
        DetachPrimitiveElements(leftOver, false);
        physicsScene->EndUpdate();
        elementsChanged = true;
        EndUpdate();
    };
    {
        TimeSamplerScope timed(StructureSampler());
        const u32 count = inserted.GetSize();
        for (u32 i = 0; i < count; ++i)
        {
            Brick* brick = inserted[i].Get();
            // Also asked here: refused bricks and bricks that do not fit place no element.
            if (progress && !progress->OnProgress(PlacingProgress(i, count, testCollision)))
            {
                cancel();
                return;
            }
            if (collisions.IsRejected(brick))
                continue;
            bool fits = true;
            bool cancelled = false;
            ForEachElement(brick, [&](PrimitiveElement* element) {
                ConnectionResult result;
                if (!CanConnect(element, element->GetStoredTransformation(), result))
                {
                    failed.Append(inserted[i]);
                    fits = false;
                    return false;
                }
                InsertPrimitiveElement(element, result);
                placedHere.Append(RefPointer<PrimitiveElement>(element));
                if (progress && !progress->OnProgress(PlacingProgress(i, count, testCollision)))
                {
                    cancelled = true;
                    return false;
                }
                return true;
            });
            if (cancelled)
            {
                cancel();
                return;
            }
            if (fits)
            {
                AddToBrickList(brick);
                bricksHere.Append(inserted[i]);
            }
        }
    }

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

    notInserted = collisions.GetRejected();
    for (const RefPointer<Brick>& brick : failed)
        notInserted.Append(brick);

    if (progress && !progress->OnProgress(testCollision ? 67 : 50))
    {
        cancel();
        return;
    }

    {
        TimeSamplerScope timed(PhysicsSampler());
        physicsScene->EndUpdate();
        elementsChanged = true;
        EndUpdate();
    }
    if (progress)
        progress->OnProgress(100);
}

} // namespace VARO
