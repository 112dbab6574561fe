/*
 * Drives FallingBricks by hand and looks at its timing, at where it places meshes and at its stop
 * notice. A run goes through Start, a first Update that fixes its times, a step of the manual
 * clock and a second Update that moves the bricks. Render then collects the translations the
 * animation hands to a PlacementQueue, while StopCounter records the end of a run. The last test
 * covers ConceptBrick::CreateFromScene, which supplies the bricks for the others.
 */
#include "KIVLib/BuildingView/FallingBricks.h"

#include "Base/ManualClock.h"
#include "KIVLib/BuildingView/ConceptBrick.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "SceneControlTestSupport.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Where each add placed its mesh, in the order of the adds.
class PlacementQueue : public RenderQueue
{
public:
    PlacementQueue() : RenderQueue(nullptr, 16) {}

    // Neither override calls the base queue, so nothing is queued for drawing, and faded and plain
    // meshes share one list in their common order.
    void Add(Mesh*, const Matrix3D& world, float, s32, float) override { places.push_back(world.GetTranslation()); }
    void AddFaded(Mesh*, const Matrix3D& world, float, s32, float, bool) override
    {
        places.push_back(world.GetTranslation());
    }

    std::vector<Vector3> places;
};

class StopCounter : public FallingBricksObserver
{
public:
    void OnFallingBricksStopped(const BasicArray<RefPointer<ConceptBrick>>& bricks, bool reverse) override
    {
        // Counted rather than flagged, so that a second notice for the same run would show.
        ++stops;
        lastCount = bricks.GetSize();
        lastReverse = reverse;
    }
    int stops = 0;
    u32 lastCount = 0;
    bool lastReverse = false;
};

class FallingBricksTest : public SceneControlFixture<>
{
protected:
    FallingBricksTest() : SceneControlFixture("falling-bricks") {}

    void SetUp() override
    {
        // A fatal failure inside the helper returns from SetUp here, before the view is used.
        ASSERT_NO_FATAL_FAILURE(CreateInitializedView());
        animation = Make<FallingBricks>(view.Get(), driver.render.Get());
        counter = Make<StopCounter>();
        counter->Connect(animation.Get());
    }
    void TearDown() override
    {
        // The animation was made from the view and the renderer, so it is stopped, cut off from
        // its observer and released before the base class tears down.
        animation->Stop();
        counter->Disconnect();
        animation = nullptr;
        SceneControlFixture::TearDown();
    }

    // Bricks along x, 20 apart, each its own concept brick.
    BasicArray<RefPointer<ConceptBrick>> PutBricks(u32 count)
    {
        for (u32 i = 0; i < count; ++i)
            PutBrick(Brick2x4, Translation(Vector3(20.0f * static_cast<float>(i), 0.0f, 0.0f)), SmallLibrary::kRed,
                     false);
        // The list is built from the whole scene, so it also holds bricks put there before this
        // call.
        BasicArray<RefPointer<ConceptBrick>> bricks;
        ConceptBrick::CreateFromScene(bricks, scene.Get());
        return bricks;
    }
    std::vector<Vector3> Render()
    {
        PlacementQueue queue;
        animation->OnRender(Matrix3D(), driver.render.Get(), &queue, nullptr);
        return queue.places;
    }

    // Time moves only when a test advances it, so elapsed times are exact.
    ManualClock clock{1000000};
    RefPointer<FallingBricks> animation;
    RefPointer<StopCounter> counter;
};

TEST_F(FallingBricksTest, TheStaggerFactorSetsTheIntervalAndTheFlightTime)
{
    const BasicArray<RefPointer<ConceptBrick>> all = PutBricks(10);
    ASSERT_EQ(all.GetSize(), 10u);
    struct Case
    {
        u32 bricks;
        float stagger;
        u32 total;
        u32 interval;
        u32 duration;
    };
    // From a factor of 1 up, the rows agree with interval = total / (bricks * factor) and duration
    // = total - (bricks - 1) * interval: 6000 / (10 * 1.5) is 400, and 6000 - 9 * 400 is 2400.
    // Below 1 the interval is 0 and the bricks fly together for the whole time. No bricks give 0
    // for both.
    for (const Case& c : {Case{10, 1.5f, 6000, 400, 2400}, Case{4, 1.0f, 4000, 1000, 1000},
                          Case{4, 0.9999f, 4000, 0, 4000}, Case{4, 0.0f, 4000, 0, 4000},
                          Case{1, 1.5f, 6000, 4000, 6000}, Case{1, 0.0f, 6000, 0, 6000}, Case{0, 1.5f, 6000, 0, 0}})
    {
        BasicArray<RefPointer<ConceptBrick>> some;
        for (u32 i = 0; i < c.bricks; ++i)
            some.Append(all[i]);
        animation->Start(some, true, c.total, c.stagger, 100.0f, false, 0, false, false, nullptr);
        EXPECT_EQ(animation->GetInterval(), c.interval) << c.bricks << " bricks, factor " << c.stagger;
        EXPECT_EQ(animation->GetDuration(), c.duration) << c.bricks << " bricks, factor " << c.stagger;
    }
}

TEST_F(FallingBricksTest, AnEmptyListStopsOnTheFirstTickAfterItsTimesAreFixed)
{
    animation->Start({}, false, 8000, 0.0f, 100.0f, true, 2, false, true, nullptr);
    // This Update only fixes the times, so even an empty run is still running after it.
    animation->Update();
    EXPECT_TRUE(animation->IsRunning());
    clock.AdvanceMilliseconds(1);
    animation->Update();
    EXPECT_FALSE(animation->IsRunning());
    EXPECT_EQ(counter->stops, 1);
    EXPECT_EQ(counter->lastCount, 0u);
}

TEST_F(FallingBricksTest, AFlyingBrickFollowsItsEasingCurve)
{
    const BasicArray<RefPointer<ConceptBrick>> bricks = PutBricks(1);
    PrimitiveElement* element = bricks[0]->GetElements()[0].Get();
    Matrix3D placement;
    element->GetTransformation(placement);
    const Vector3 home = placement.GetTranslation();
    BasicMap<PrimitiveElement*, Vector3> directions;
    // The given direction lies along x alone, so the easing shows in x while y must stay at home.
    directions.Insert(element, Vector3(1.0f, 0.0f, 0.0f));
    struct Case
    {
        u32 easing;
        float share;
    };
    // A quarter of the time has passed, so the shares are 0.25 itself, its square 0.0625 and its
    // square root 0.5; over a distance of 40 that makes 10, 2.5 and 20 units.
    for (const Case& c : {Case{0, 0.25f}, Case{1, 0.0625f}, Case{2, 0.5f}})
    {
        animation->Start(bricks, false, 1000, 0.0f, 40.0f, false, c.easing, false, false, &directions);
        animation->Update();
        // Measured from the Update above, not from Start, this is 250 of 1000 milliseconds.
        clock.AdvanceMilliseconds(250);
        animation->Update();
        const std::vector<Vector3> places = Render();
        ASSERT_FALSE(places.empty());
        EXPECT_NEAR(places[0].x, home.x + 40.0f * c.share, 1e-3f) << "easing " << c.easing;
        EXPECT_NEAR(places[0].y, home.y, 1e-3f);
    }
}

TEST_F(FallingBricksTest, TheOutwardRunShowsTheLastBrickFirstAndTheInwardRunWaitsForItsFirstTick)
{
    const BasicArray<RefPointer<ConceptBrick>> bricks = PutBricks(2);
    animation->Start(bricks, false, 1000, 0.0f, 40.0f, false, 0, false, true, nullptr);
    std::vector<Vector3> places = Render();
    ASSERT_FALSE(places.empty());
    // The bricks stand at x = 0 and x = 20, so a larger x in front means the last brick was added
    // first.
    EXPECT_GT(places.front().x, places.back().x);

    animation->Start(bricks, true, 1000, 0.0f, 40.0f, false, 0, false, true, nullptr);
    EXPECT_TRUE(Render().empty());
    animation->Update();
    clock.AdvanceMilliseconds(1);
    animation->Update();
    places = Render();
    ASSERT_FALSE(places.empty());
    EXPECT_LT(places.front().x, places.back().x);
}

TEST_F(FallingBricksTest, ConceptBricksGatherTheElementsOfOneBrickInSceneOrder)
{
    PutBricks(2);
    PutBrick(Flexible, Translation(Vector3(0.0f, 0.0f, 40.0f)), SmallLibrary::kRed, false);
    BasicArray<RefPointer<ConceptBrick>> bricks;
    ConceptBrick::CreateFromScene(bricks, scene.Get());
    ASSERT_EQ(bricks.GetSize(), 3u);
    EXPECT_EQ(bricks[0]->GetElements().GetSize(), 1u);
    // The flexible brick has several elements, yet they come as one concept brick, which keeps the
    // count at three.
    EXPECT_GT(bricks[2]->GetElements().GetSize(), 1u);
    EXPECT_EQ(bricks[2]->GetElements()[0]->GetPart()->GetBrick(), scene->GetBricks()[2].Get());
}

} // namespace
} // namespace VARO
