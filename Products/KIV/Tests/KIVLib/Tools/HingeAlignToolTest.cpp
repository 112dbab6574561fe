#include "KIVLib/Tools/HingeAlignTool.h"

#include "Base/Clock.h"
#include "Base/Key.h"
#include "Base/ManualClock.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/ConnectionPoint.h"
#include "Connectivity/SceneObserver.h"
#include "FourBarTestSupport.h"
#include "KIVLib/BuildingView/UndoMoveSnapshot.h"
#include "Render/OpenGLRender/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Counts the solver's steps: each one tells the scene's observers that elements moved.
struct StepCounter : SceneObserver
{
    explicit StepCounter(Scene* scene) { Connect(scene); }
    ~StepCounter() override { Disconnect(); }
    void OnElementsMoved() override { ++steps; }
    int steps = 0;
};

// A clock that moves on by a set amount every time it is read, as if every step of the
// solver took that long.
class BusyClock : public Clock
{
public:
    explicit BusyClock(u64 startMilliseconds) : now(startMilliseconds * 1000) { Clock::Install(this); }
    ~BusyClock() override { Clock::Install(nullptr); }
    BusyClock(const BusyClock&) = delete;
    BusyClock& operator=(const BusyClock&) = delete;

    u64 GetMicroseconds() const override
    {
        const u64 step = perRead.load();
        return now.fetch_add(step) + step;
    }
    void AdvanceMilliseconds(u64 milliseconds) { now.fetch_add(milliseconds * 1000); }
    void SetMillisecondsPerRead(u64 milliseconds) { perRead.store(milliseconds * 1000); }

private:
    mutable std::atomic<u64> now;
    std::atomic<u64> perRead{0};
};

// One grid point of a placed brick, where it lies in the world.
struct GridPoint
{
    Scene::Feature feature;
    Vector3 world;
};

// The four-bar with its right upright leaning away and the hinge-align tool current:
// aligning a stud of the right upper top with a tube of the coupler, a 2x3 plate, closes
// the loop; both studs of the top go into the coupler.
class HingeAlignToolTest : public FourBarFixture
{
protected:
    static constexpr float kLean = -0.7f;
    static constexpr u64 kTickMilliseconds = 16;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HingeToolFixture::SetUp());
        ProvideMarkerPictures();
        align = Make<HingeAlignTool>();
        ASSERT_TRUE(align->Initialize(manager->GetRender(), manager.Get()));
        BuildFourBar(1.6f, kLean);
        Attach(align.Get());
        view->SetFocus(true);
    }

    void TearDown() override
    {
        manager->SetCurrentTool(nullptr);
        if (align)
            align->FinalRelease();
        align = nullptr;
        FourBarFixture::TearDown();
    }

    void ProvideMarkerPictures()
    {
        const std::string pictures = shaders.assets + "/Graphics/EditScreen/";
        for (const char* name : {"H-A_arrowCircle1.png", "H-A_arrowCircle2.png", "H-A_arrowCircle2B.png"})
            std::ofstream(pictures + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(kGridPicture), sizeof(kGridPicture));
    }

    // The planar points of a brick's first element.
    static std::vector<GridPoint> GridPointsOf(Brick* brick)
    {
        std::vector<GridPoint> points;
        PrimitiveElement* element = ElementOf(brick);
        Matrix3D world;
        element->GetTransformation(world);
        for (const RefPointer<ConnectionField>& field : element->GetFields())
        {
            const ConnectionFieldPlanar* grid = ConnectionField::As<ConnectionFieldPlanar>(field.Get());
            if (!grid)
                continue;
            for (u32 index = 0; index < grid->GetPointCount(); ++index)
            {
                Matrix3D frame;
                frame.SetTranslationMatrix(grid->GetPointPosition(index));
                const Vector3 at = Vector3() * (world * field->GetTransformation() * frame);
                points.push_back(GridPoint{Scene::Feature{element, field.Get(), index, frame}, at});
            }
        }
        return points;
    }

    // The free stud of the right upper top nearest to the viewer.
    GridPoint FrontStudOfRightTop() const
    {
        GridPoint best;
        float bestZ = -std::numeric_limits<float>::max();
        for (const GridPoint& point : GridPointsOf(upper[1].top.Get()))
        {
            const auto* grid = ConnectionField::As<ConnectionFieldPlanar>(point.feature.field);
            const ConnectionPoint& at = grid->GetPoint(point.feature.index);
            if ((at.flags & ConnectionPoint::StudFlag) == 0 || at.IsFull() || at.capacity == 0)
                continue;
            if (point.world.z > bestZ)
            {
                bestZ = point.world.z;
                best = point;
            }
        }
        return best;
    }

    // The coupler's point that takes the stud where the closed loop has it: above the
    // right lower hinge.
    GridPoint CouplerPointFor(const GridPoint& stud) const
    {
        GridPoint best;
        float bestDistance = std::numeric_limits<float>::max();
        for (const GridPoint& point : GridPointsOf(coupler.Get()))
        {
            if (!stud.feature.field->CanConnectAt(stud.feature.index, point.feature.field, point.feature.index))
                continue;
            const float distance = Distance(Vector3(point.world.x, 0.0f, point.world.z),
                                            Vector3(gap, 0.0f, stud.world.z));
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = point;
            }
        }
        return best;
    }

    // The view hears of the pointer once it is over it: the first move only enters.
    void PointAt(const Vector2& at)
    {
        MoveTo(at + Vector2(1.0f, 0.0f));
        MoveTo(at);
    }

    bool Hovers(Brick* brick) const
    {
        for (const Scene::Feature& feature : align->GetHoveredFeatures())
        {
            if (feature.element == ElementOf(brick))
                return true;
        }
        return false;
    }

    // Points at the stud from above and in front, and clicks it.
    void ChooseStud()
    {
        const GridPoint stud = FrontStudOfRightTop();
        ASSERT_TRUE(stud.feature.field);
        LookFrom(Vector3(0.0f, 9.0f, 20.0f));
        const Vector2 at = ScreenOf(stud.world);
        PointAt(at);
        ASSERT_TRUE(Hovers(upper[1].top.Get()));
        Click(at);
    }

    // Points at the coupler's underside from below.
    void PointAtCouplerUnderside()
    {
        const GridPoint tube = CouplerPointFor(FrontStudOfRightTop());
        ASSERT_TRUE(tube.feature.field);
        LookFrom(Vector3(gap, -4.0f, 8.0f), tube.world);
        couplerAt = ScreenOf(tube.world);
        PointAt(couplerAt);
        ASSERT_TRUE(Hovers(coupler.Get()));
    }

    void ChooseCouplerUnderside()
    {
        ASSERT_NO_FATAL_FAILURE(PointAtCouplerUnderside());
        Click(couplerAt);
    }

    // How many markers the tool draws now.
    int MarkerDraws()
    {
        driver.recorder.ClearCalls();
        align->OnRenderOverlay(manager->GetRender());
        const std::vector<std::string>& calls = driver.recorder.GetCalls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("glDrawElements", 0) == 0;
        }));
    }

    // Both clicks, which start the solver.
    void StartAligning()
    {
        ASSERT_NO_FATAL_FAILURE(ChooseStud());
        ASSERT_NO_FATAL_FAILURE(ChooseCouplerUnderside());
        ASSERT_TRUE(align->IsRunning());
    }

    // Heartbeats of kTickMilliseconds until the alignment ends or the fake time passes the
    // limit; the fake time it took.
    u64 RunAlignment(ManualClock& clock, u64 limitMilliseconds = 30000)
    {
        const u64 start = clock.GetMilliseconds();
        while (align->IsRunning() && clock.GetMilliseconds() - start < limitMilliseconds)
        {
            clock.AdvanceMilliseconds(kTickMilliseconds);
            controls->Update();
        }
        return clock.GetMilliseconds() - start;
    }

    bool IsModal() const { return controls->IsModal(view.Get()); }
    bool RightTopMeetsCoupler() const
    {
        return ElementOf(upper[1].top.Get())->FindConnection(ElementOf(coupler.Get())) != nullptr;
    }

    RefPointer<HingeAlignTool> align;
    Vector2 couplerAt;
};

TEST_F(HingeAlignToolTest, TheRightUprightLeansAwayAndTheLoopIsOpen)
{
    EXPECT_FALSE(RightTopMeetsCoupler());
    EXPECT_NE(RigidOfBrick(upper[1].top.Get()), RigidOfBrick(coupler.Get()));
    EXPECT_EQ(RigidOfBrick(upper[1].top.Get())->GetHingedElement(), RigidOfBrick(coupler.Get())->GetHingedElement());
    EXPECT_EQ(align->GetCursor(), HingeAlignTool::AlignCursor);
}

TEST_F(HingeAlignToolTest, AligningAStudWithTheCouplerClosesTheLoopAsOneUndoStep)
{
    ManualClock clock(1000000);
    const std::vector<Matrix3D> before = Poses();
    ASSERT_NO_FATAL_FAILURE(ChooseStud());
    EXPECT_EQ(align->GetFirstFeatures().GetSize(), 1u);
    EXPECT_EQ(align->GetCursor(), HingeAlignTool::SecondChoiceCursor);
    ASSERT_NO_FATAL_FAILURE(ChooseCouplerUnderside());
    ASSERT_TRUE(align->IsRunning());
    EXPECT_FALSE(align->HasFailed());
    EXPECT_TRUE(IsModal());
    EXPECT_EQ(align->GetDeadline(), clock.GetMilliseconds() + HingeAlignTool::TimeLimitMilliseconds);

    const u64 took = RunAlignment(clock);
    EXPECT_FALSE(align->IsRunning());
    EXPECT_FALSE(align->HasFailed());
    EXPECT_LT(took, HingeAlignTool::TimeLimitMilliseconds);
    EXPECT_FALSE(IsModal());
    EXPECT_TRUE(RightTopMeetsCoupler());
    EXPECT_TRUE(align->GetFirstFeatures().IsEmpty());
    EXPECT_TRUE(align->GetSecondFeatures().IsEmpty());
    EXPECT_EQ(align->GetCursor(), HingeAlignTool::AlignCursor);
    // The right upright stands upright again, beside the left one.
    EXPECT_NEAR(UpOf(lower[1].top.Get()).y, 1.0f, 1e-2f);

    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_TRUE(dynamic_cast<UndoMoveSnapshot*>(undo->GetUndoStack()[0].Get()));
    undo->Undo();
    EXPECT_TRUE(SamePoses(Poses(), before, 1e-3f));
    EXPECT_FALSE(RightTopMeetsCoupler());
}

// The other click order: the coupler's tube first, then the stud.
TEST_F(HingeAlignToolTest, AligningTheCouplerWithAStudClosesTheLoopToo)
{
    ManualClock clock(1000000);
    ASSERT_NO_FATAL_FAILURE(ChooseCouplerUnderside());
    ASSERT_NO_FATAL_FAILURE(ChooseStud());
    ASSERT_TRUE(align->IsRunning());

    RunAlignment(clock);
    EXPECT_FALSE(align->IsRunning());
    EXPECT_FALSE(align->HasFailed());
    EXPECT_TRUE(RightTopMeetsCoupler());
    // The coupler came to the stud: it still sits on the left upright, and the loop closed
    // wherever its one way to move put it.
    EXPECT_NE(ElementOf(upper[0].top.Get())->FindConnection(ElementOf(coupler.Get())), nullptr);
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(HingeAlignToolTest, EveryHeartbeatStepsTheElapsedTimeInFiveMillisecondStepsAndCarriesTheRest)
{
    ManualClock clock(1000000);
    ASSERT_NO_FATAL_FAILURE(StartAligning());
    StepCounter counter(scene.Get());
    // elapsed, then the steps it is worth with what the heartbeat before left over
    const struct
    {
        u64 elapsed;
        int steps;
    } ticks[] = {{3, 0}, {3, 1}, {4, 1}, {0, 0}, {12, 2}, {3, 1}};
    for (const auto& tick : ticks)
    {
        counter.steps = 0;
        clock.AdvanceMilliseconds(tick.elapsed);
        controls->Update();
        ASSERT_TRUE(align->IsRunning());
        EXPECT_EQ(counter.steps, tick.steps) << "after " << tick.elapsed << " ms";
    }
}

TEST_F(HingeAlignToolTest, AHeartbeatStepsForAtMostATenthOfASecondAndDropsTheRest)
{
    BusyClock clock(1000000);
    ASSERT_NO_FATAL_FAILURE(StartAligning());
    StepCounter counter(scene.Get());
    // A second behind, on a machine where every step takes 30 ms: four steps fit in the
    // tenth of a second, and the rest of the second is not made up later.
    clock.AdvanceMilliseconds(1000);
    clock.SetMillisecondsPerRead(30);
    for (int tick = 0; tick < 2; ++tick)
    {
        counter.steps = 0;
        controls->Update();
        ASSERT_TRUE(align->IsRunning());
        EXPECT_GE(counter.steps, 1) << "tick " << tick;
        EXPECT_LE(counter.steps, 4) << "tick " << tick;
    }
}

TEST_F(HingeAlignToolTest, AnAlignmentPastItsDeadlineStopsAndKeepsTheWarningMarker)
{
    ManualClock clock(1000000);
    const std::vector<Matrix3D> before = Poses();
    ASSERT_NO_FATAL_FAILURE(StartAligning());
    StepCounter counter(scene.Get());
    clock.AdvanceMilliseconds(HingeAlignTool::TimeLimitMilliseconds + 1);
    controls->Update();
    // One step, then the clock says the time is up.
    EXPECT_LE(counter.steps, 2);
    EXPECT_FALSE(align->IsRunning());
    EXPECT_TRUE(align->HasFailed());
    EXPECT_FALSE(IsModal());
    EXPECT_FALSE(align->GetFirstFeatures().IsEmpty());
    EXPECT_FALSE(align->GetSecondFeatures().IsEmpty());
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_TRUE(SamePoses(Poses(), before, 1e-3f));
    EXPECT_FALSE(RightTopMeetsCoupler());
}

TEST_F(HingeAlignToolTest, ClicksWhileRunningChangeNothing)
{
    ManualClock clock(1000000);
    ASSERT_NO_FATAL_FAILURE(StartAligning());
    const HingeAlignTool::FeatureList first = align->GetFirstFeatures();
    Click(Vector2(2.0f, 2.0f));
    Click(kCentre);
    EXPECT_TRUE(align->IsRunning());
    ASSERT_EQ(align->GetFirstFeatures().GetSize(), first.GetSize());
    EXPECT_TRUE(HingeAlignTool::IsSameFeature(align->GetFirstFeatures()[0], first[0]));
    EXPECT_FALSE(align->GetSecondFeatures().IsEmpty());
}

// Escape and switching to another tool both end a running alignment: the solver stops
// without its result, the view is no longer modal, and nothing is recorded.
TEST_F(HingeAlignToolTest, EscapeOrDetachEndsARunningAlignmentAndPutsEverythingBack)
{
    for (const bool detach : {false, true})
    {
        SCOPED_TRACE(detach ? "detach" : "escape");
        ManualClock clock(1000000);
        Attach(align.Get());
        const std::vector<Matrix3D> before = Poses();
        ASSERT_NO_FATAL_FAILURE(StartAligning());
        for (int tick = 0; tick < 10; ++tick)
        {
            clock.AdvanceMilliseconds(kTickMilliseconds);
            controls->Update();
        }
        ASSERT_TRUE(align->IsRunning());
        if (detach)
            manager->SetCurrentTool(nullptr);
        else
        {
            controls->OnKeyDown(Key::Escape, 0, false);
            controls->OnKeyUp(Key::Escape, 0);
        }
        EXPECT_FALSE(align->IsRunning());
        EXPECT_FALSE(align->HasFailed());
        EXPECT_FALSE(IsModal());
        EXPECT_FALSE(scene->StopSolver(false)) << "no solver left running";
        EXPECT_TRUE(align->GetFirstFeatures().IsEmpty());
        EXPECT_TRUE(align->GetSecondFeatures().IsEmpty());
        EXPECT_EQ(UndoCount(), 0u);
        EXPECT_TRUE(SamePoses(Poses(), before, 1e-3f));
        clock.AdvanceMilliseconds(kTickMilliseconds);
        controls->Update();
        EXPECT_TRUE(SamePoses(Poses(), before, 1e-3f));
    }
}

TEST_F(HingeAlignToolTest, FeaturesOfOneRigidBodyNeverPairAndTheFailedChoiceStays)
{
    ManualClock clock(1000000);
    ASSERT_NO_FATAL_FAILURE(ChooseStud());
    const HingeAlignTool::FeatureList first = align->GetFirstFeatures();
    // Pointing at the same stud again shows no second marker; clicking it fails.
    const Vector2 at = ScreenOf(FrontStudOfRightTop().world);
    PointAt(at);
    Click(at);
    EXPECT_FALSE(align->IsRunning());
    EXPECT_TRUE(align->HasFailed());
    EXPECT_EQ(align->GetFirstFeatures().GetSize(), first.GetSize());
    EXPECT_FALSE(align->GetSecondFeatures().IsEmpty());
    EXPECT_FALSE(IsModal());
    EXPECT_EQ(UndoCount(), 0u);
    // Another try that pairs replaces the failed second choice and runs.
    ASSERT_NO_FATAL_FAILURE(ChooseCouplerUnderside());
    EXPECT_TRUE(align->IsRunning());
    EXPECT_FALSE(align->HasFailed());
}

TEST_F(HingeAlignToolTest, TheCriterionRefusesPairsOnOneBodyOrInTwoAssemblies)
{
    RefPointer<Brick> loose = PutBrick(kPlate2x2, Translation(Vector3(8.0f, 0.0f, 0.0f)));
    const GridPoint stud = FrontStudOfRightTop();
    const GridPoint tube = CouplerPointFor(stud);
    const HingeAlignTool::FeatureList studs{stud.feature};
    const HingeAlignTool::FeatureList tubes{tube.feature};
    HingeAlignTool::FeatureList sameBody;
    for (const GridPoint& point : GridPointsOf(upper[1].top.Get()))
        sameBody.Append(point.feature);
    HingeAlignTool::FeatureList elsewhere;
    for (const GridPoint& point : GridPointsOf(loose.Get()))
        elsewhere.Append(point.feature);

    HingeAlignTool::FeaturePair pair;
    ASSERT_TRUE(HingeAlignTool::FindAlignablePair(studs, tubes, &pair));
    EXPECT_TRUE(HingeAlignTool::IsSameFeature(pair.first, stud.feature));
    EXPECT_TRUE(HingeAlignTool::IsSameFeature(pair.second, tube.feature));
    EXPECT_FALSE(HingeAlignTool::FindAlignablePair(studs, sameBody, nullptr));
    // The coupler's free studs would take its own free tube, but they share one body.
    HingeAlignTool::FeatureList couplerStuds;
    bool wouldConnect = false;
    for (const GridPoint& point : GridPointsOf(coupler.Get()))
    {
        if (point.feature.field == tube.feature.field)
            continue;
        couplerStuds.Append(point.feature);
        wouldConnect = wouldConnect || point.feature.field->CanConnectAt(point.feature.index, tube.feature.field,
                                                                         tube.feature.index);
    }
    ASSERT_TRUE(wouldConnect);
    EXPECT_FALSE(HingeAlignTool::FindAlignablePair(couplerStuds, tubes, nullptr));
    EXPECT_FALSE(HingeAlignTool::FindAlignablePair(studs, elsewhere, nullptr));
    EXPECT_FALSE(HingeAlignTool::FindAlignablePair(studs, {}, nullptr));
    // A planar pair is taken at the first that pairs, in list order.
    HingeAlignTool::FeatureList mixed = sameBody;
    mixed.Append(tube.feature);
    ASSERT_TRUE(HingeAlignTool::FindAlignablePair(studs, mixed, &pair));
    EXPECT_TRUE(HingeAlignTool::IsSameFeature(pair.second, tube.feature));
}

TEST_F(HingeAlignToolTest, AClickOnNothingClearsTheChoiceOrDoesNothing)
{
    Click(Vector2(2.0f, 2.0f));
    EXPECT_TRUE(align->GetFirstFeatures().IsEmpty());
    EXPECT_FALSE(align->HasFailed());
    ASSERT_NO_FATAL_FAILURE(ChooseStud());
    ASSERT_FALSE(align->GetFirstFeatures().IsEmpty());
    PointAt(Vector2(2.0f, 2.0f));
    EXPECT_TRUE(align->GetHoveredFeatures().IsEmpty());
    Click(Vector2(2.0f, 2.0f));
    EXPECT_TRUE(align->GetFirstFeatures().IsEmpty());
    EXPECT_EQ(align->GetCursor(), HingeAlignTool::AlignCursor);
    EXPECT_FALSE(align->IsRunning());
}

TEST_F(HingeAlignToolTest, TheMarkerSitsOnTopOfAStudAndAtATube)
{
    const GridPoint stud = FrontStudOfRightTop();
    const GridPoint tube = CouplerPointFor(stud);
    for (const GridPoint* point : {&stud, &tube})
    {
        Matrix3D marker;
        HingeAlignTool::GetFeatureMarkerTransform(point->feature, marker);
        Matrix3D body;
        RigidOfBrick(point == &stud ? upper[1].top.Get() : coupler.Get())->GetWorldTransformation(body);
        const Matrix3D world = body * marker;
        const Vector3 up = Vector3(0.0f, 1.0f, 0.0f).GetRotated(world);
        const float lift = point == &stud ? HingeAlignTool::StudMarkerLift : 0.0f;
        const Vector3 expected = point->world + up * lift;
        EXPECT_NEAR(Distance(Vector3() * world, expected), 0.0f, 1e-4f) << (point == &stud ? "stud" : "tube");
    }
}

// The hovered features are drawn half transparent, the chosen ones solid; a failed second
// choice keeps its warning marker while the pointer looks for another.
TEST_F(HingeAlignToolTest, TheMarkersFollowTheChoices)
{
    ManualClock clock(1000000);
    EXPECT_EQ(MarkerDraws(), 0);
    const Vector2 stud = ScreenOf(FrontStudOfRightTop().world);
    PointAt(stud);
    EXPECT_EQ(MarkerDraws(), 1) << "hovered";
    Click(stud);
    EXPECT_EQ(MarkerDraws(), 1) << "first chosen, pointer still on it";
    Click(stud);
    ASSERT_TRUE(align->HasFailed());
    EXPECT_EQ(MarkerDraws(), 2) << "first and warning";
    ASSERT_NO_FATAL_FAILURE(PointAtCouplerUnderside());
    EXPECT_EQ(MarkerDraws(), 3) << "first, warning and hovered";
    Click(couplerAt);
    ASSERT_TRUE(align->IsRunning());
    EXPECT_EQ(MarkerDraws(), 2) << "first and second while running";
}

TEST_F(HingeAlignToolTest, InitializeFailsWithoutAMarkerPicture)
{
    // The renderer keeps a picture while anything holds it.
    manager->SetCurrentTool(nullptr);
    align->FinalRelease();
    align = nullptr;
    for (const char* name : {"H-A_arrowCircle1.png", "H-A_arrowCircle2.png", "H-A_arrowCircle2B.png"})
    {
        const std::string path = shaders.assets + "/Graphics/EditScreen/" + name;
        std::filesystem::rename(path, path + ".away");
        RefPointer<HingeAlignTool> other = Make<HingeAlignTool>();
        EXPECT_FALSE(other->Initialize(manager->GetRender(), manager.Get())) << name;
        other->FinalRelease();
        std::filesystem::rename(path + ".away", path);
    }
    RefPointer<HingeAlignTool> complete = Make<HingeAlignTool>();
    EXPECT_TRUE(complete->Initialize(manager->GetRender(), manager.Get()));
    EXPECT_TRUE(complete->GetFirstMarker() && complete->GetSecondMarker() && complete->GetFailedMarker());
    EXPECT_FALSE(complete->Initialize(nullptr, manager.Get()));
    complete->FinalRelease();
}

} // namespace
} // namespace VARO

