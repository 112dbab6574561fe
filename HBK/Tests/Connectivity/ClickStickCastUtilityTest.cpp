/*
 * Tests the cast that drags a scene of bricks along a pointer ray and finds where it connects or
 * comes to rest. Most tests use ScriptedCast, which replaces the searches with queued answers and
 * logs the calls, so that the order of the searches, the result codes and the kept orientation can
 * be checked without real geometry. The replay tests record real searches to a file on the memory
 * volume and run them again. A cast needs Begin with both scenes first, and recording or replay
 * starts after that.
 */
#include "Connectivity/ClickStickCastSimpleUtility.h"

#include "LibrarySceneSupport.h"
#include "PhysicsInterfaces/PhysicsSceneryElement.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/FakePhysics/FakePhysicsScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

using Code = ClickStickCastUtility::ResultCode;

// The rays start 10 above the ground, so a straight cast that ends at height 0.96 leaves a grab
// distance of 9.04.
const Vector3 Eye(0.0f, 10.0f, 0.0f);
constexpr float RayLength = 100.0f;

Matrix3D TurnedY(float angle, const Vector3& offset)
{
    Matrix3D turned;
    turned.SetRotationY(angle);
    turned.SetTranslation(offset);
    return turned;
}

// Enough of a scenery body for the target's physics scene to count one.
class TestScenery : public PhysicsSceneryElement
{
public:
    u32 QueryInterface(const InterfaceId&, void**) override { return InterfaceResult::NoInterface; }
    // References are not counted: the fixture owns the object as a member, so Release must not
    // delete it.
    u32 AddRef() override { return 1; }
    u32 Release() override { return 1; }
    void GetTransformation(Matrix3D& out) const override { out.SetIdentity(); }
    void SetEnabled(bool) override {}
    void SetLinearVelocity(const Vector3&) override {}
};

// One scripted answer of a search.
struct Answer
{
    // The two flags are separate: connected adds a connection to the result, while placed reports
    // a position without one. Either of them makes the position below count.
    bool connected = false;
    bool placed = false;
    Matrix3D at;
};

struct SweepAnswer
{
    bool hit = false;
    // Written back when hit, as the physics reports the time of impact.
    float distance = 0.0f;
};

// The cast with the model's searches replaced by scripted answers; every call is logged.
class ScriptedCast : public ClickStickCastSimpleUtility
{
public:
    // Without a box of its own the cast gets one reaching 1000 to each side, which the rays of
    // these tests do not leave before the ground.
    const BoundingBox& GetDragBounds() const override { return bounds ? *bounds : SimpleBounds(); }

    void OnReplayEnded(bool completed) override { ended.push_back(completed); }
    void OnReplayMismatch(u32 frameNumber, u32 recordedCode, u32 code, const Matrix3D&,
                          const Matrix3D&) override
    {
        mismatches.push_back({frameNumber, recordedCode, code});
    }

    // Each search takes its next answer from the front of its queue. An empty queue answers with a
    // miss, so a test need not script searches that should find nothing.
    std::deque<Answer> cone;
    std::deque<Answer> sphere;
    std::deque<SweepAnswer> sweeps;
    std::vector<std::string> calls;
    std::vector<Matrix3D> coneStarts;
    std::vector<Matrix3D> sphereStarts;
    std::vector<Matrix3D> overlapStarts;
    std::vector<bool> ended;
    struct Mismatch
    {
        u32 frame;
        u32 recorded;
        u32 code;
    };
    std::vector<Mismatch> mismatches;
    // Borrowed, so the box must outlive the cast.
    const BoundingBox* bounds = nullptr;

protected:
    bool SearchCone(const Vector3&, const Vector3&, const Matrix3D& start, float,
                    Scene::ConnectionResult& found, bool& placed) override
    {
        calls.push_back("cone");
        coneStarts.push_back(start);
        return Give(cone, found, placed);
    }
    bool SearchSphere(const Matrix3D& start, float, Scene::ConnectionResult& found, bool& placed) override
    {
        calls.push_back("sphere");
        sphereStarts.push_back(start);
        return Give(sphere, found, placed);
    }
    bool TestInPlace(const Matrix3D& start, Scene::ConnectionResult& found) override
    {
        calls.push_back("in place");
        // Whatever position the caller passes to the cast, the test in place must be asked about
        // the identity.
        EXPECT_TRUE(start.IsIdentity());
        found.connections.Append(PrimitiveConnectionInfo());
        return true;
    }
    bool SweepDragged(const Matrix3D& start, const Vector3& end, float& distance) override
    {
        // A sweep that ends where it starts covers no distance, so it asks whether the dragged
        // bricks overlap something at that spot. The log keeps the two uses apart.
        const bool overlap = start.GetTranslation() == end;
        calls.push_back(overlap ? "overlap" : "sweep");
        if (overlap)
            overlapStarts.push_back(start);
        if (sweeps.empty())
            return false;
        // Copied before the pop, which destroys the element at the front.
        const SweepAnswer answer = sweeps.front();
        sweeps.pop_front();
        // The distance is written for a real sweep that hit. On a miss or an overlap test the
        // caller's value stays as it was.
        if (answer.hit && !overlap)
            distance = answer.distance;
        return answer.hit;
    }

private:
    static const BoundingBox& SimpleBounds()
    {
        static const BoundingBox everywhere(-1000, -1000, -1000, 1000, 1000, 1000);
        return everywhere;
    }

    static bool Give(std::deque<Answer>& answers, Scene::ConnectionResult& found, bool& placed)
    {
        // Cleared first, so that an empty queue reports neither a connection nor a placement.
        placed = false;
        if (answers.empty())
            return false;
        const Answer answer = answers.front();
        answers.pop_front();
        // On a miss the transformation is left alone, so what the caller put there before the
        // search survives.
        if (answer.connected || answer.placed)
            found.transformation = answer.at;
        if (answer.connected)
            found.connections.Append(PrimitiveConnectionInfo());
        placed = answer.placed;
        return answer.connected;
    }
};

// With create the file opens for reading and writing, otherwise for reading what an earlier call
// stored under the same name. The replay tests use this to reopen their recording. A missing
// volume fails the test and returns null.
RefPointer<File> OpenMemoryFile(const char* name, bool create)
{
    RegisterStorageFactories();
    RefPointer<Directory> volume = RootDirectory::Get()->OpenDirectory(String("memory"), false);
    EXPECT_TRUE(volume);
    return volume
               ? volume->OpenFile(String(name), create ? (ModeRead | ModeWrite) : ModeRead, create, nullptr)
               : RefPointer<File>();
}

class ClickStickCastTest : public ::testing::Test
{
protected:
    ClickStickCastTest()
    {
        // The model holds a 2 × 4 and the dragged scene a 2 × 2, both at the identity.
        model.Put(Brick2x4, Matrix3D());
        dragged.Put(Brick2x2, Matrix3D());
    }

    ~ClickStickCastTest() override
    {
        // Ends the cast while both scenes are alive, since the members are destroyed after this
        // body.
        cast.End(false);
        // The terrain is destroyed before the model, so the physics scene must let go of its
        // pointer to it here.
        FakeScene().scenery.Clear();
    }

    // The cast is unchecked and relies on LibraryScene running on the fake physics.
    FakePhysicsScene& FakeScene() { return *static_cast<FakePhysicsScene*>(model.scene->GetPhysicsScene()); }

    void Begin(bool withTerrain)
    {
        // The terrain has to be in the scene before Begin, after which the cast must report that
        // it works against physics. A failed assertion here leaves this helper, not the test that
        // called it.
        if (withTerrain)
            FakeScene().AddSceneryElement(&terrain, Matrix3D(), 1);
        ASSERT_TRUE(cast.Begin(model.scene.Get(), dragged.scene.Get(), nullptr, false));
        ASSERT_EQ(cast.IsCastAgainstPhysics(), withTerrain);
    }

    LibraryScene model;
    LibraryScene dragged;
    TestScenery terrain;
    ScriptedCast cast;
};

// Each row scripts the searches for one cast straight down onto the ground at the origin
// and names the calls and the result code that must follow.
TEST_F(ClickStickCastTest, TheSearchesRunInTheirOrderAndLeaveTheirCodes)
{
    const Matrix3D onStuds = Moved(Vector3(0.4f, 0.96f, 0.4f));
    // The box holds the eye at height 10 but ends at height 8, so the ray leaves it before it
    // reaches the ground at 0.
    const BoundingBox small(-0.5f, 8.0f, -0.5f, 0.5f, 12.0f, 0.5f);
    struct Case
    {
        const char* name;
        bool terrain;
        std::vector<Answer> cone;
        std::vector<Answer> sphere;
        std::vector<SweepAnswer> sweeps;
        const BoundingBox* bounds;
        std::vector<std::string> calls;
        u32 code;
    };
    // A cone search that connects or places ends the cast. After a miss the terrain rows sweep
    // before the sphere search, and a hit adds an overlap test for each plate level tried.
    // OrientationComputed comes with a connection, while OrientationSet is in each row because
    // each runs the first cast after Begin.
    const std::vector<Case> cases = {
        {"cone connects",
         false,
         {{true, false, onStuds}},
         {},
         {},
         nullptr,
         {"cone"},
         Code::ConeConnected | Code::OrientationComputed | Code::OrientationSet},
        {"cone places",
         false,
         {{false, true, onStuds}},
         {},
         {},
         nullptr,
         {"cone"},
         Code::ConePlaced | Code::OrientationSet},
        {"grid, then the sphere connects",
         false,
         {{}},
         {{true, false, onStuds}},
         {},
         nullptr,
         {"cone", "sphere"},
         Code::GridWithoutPhysics | Code::SphereConnected | Code::OrientationComputed | Code::OrientationSet},
        {"sweep misses",
         true,
         {{}},
         {{}},
         {{false, 0.0f}},
         nullptr,
         {"cone", "sweep", "sphere"},
         Code::PhysicsMissed | Code::SphereTried | Code::OrientationSet},
        {"sweep hits, first level free",
         true,
         {{}},
         {{}},
         {{true, 9.0f}, {false, 0.0f}},
         nullptr,
         {"cone", "sweep", "overlap", "sphere"},
         Code::PhysicsPlaced | Code::SphereTried | Code::OrientationSet},
        {"ray leaves the bounds above the ground",
         false,
         {{}},
         {},
         {},
         &small,
         {"cone"},
         Code::GridWithoutPhysics | Code::OrientationSet},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A new cast for each row keeps the orientation and grab distance of one row out of the
        // next.
        ScriptedCast fresh;
        fresh.cone.assign(test.cone.begin(), test.cone.end());
        fresh.sphere.assign(test.sphere.begin(), test.sphere.end());
        fresh.sweeps.assign(test.sweeps.begin(), test.sweeps.end());
        fresh.bounds = test.bounds;
        // Removes the terrain a row before may have added, as the physics scene is shared by the
        // rows.
        FakeScene().scenery.Clear();
        if (test.terrain)
            FakeScene().AddSceneryElement(&terrain, Matrix3D(), 1);
        ASSERT_TRUE(fresh.Begin(model.scene.Get(), dragged.scene.Get(), nullptr, false));
        EXPECT_TRUE(fresh.Cast(Eye, Down, RayLength));
        EXPECT_EQ(fresh.calls, test.calls);
        EXPECT_EQ(fresh.GetLastCode(), test.code);
        fresh.End(true);
    }
}

TEST_F(ClickStickCastTest, TheGridFallbackSnapsThePointWhereTheRayMeetsTheGround)
{
    Begin(false);
    // With the half stud offset, x 1.3 goes to the stud line at 1.6 and then to 2.0, and z -0.39
    // goes to 0 and then to 0.4. The searches have no answers queued, so the grid decides the
    // placement.
    ASSERT_TRUE(cast.Cast(Vector3(1.3f, 10.0f, -0.39f), Down, RayLength));
    const Vector3& at = cast.GetPlacement().GetTranslation();
    EXPECT_NEAR(at.x, 2.0f, 1e-5f);
    EXPECT_NEAR(at.y, 0.0f, 1e-5f);
    EXPECT_NEAR(at.z, 0.4f, 1e-5f);
    EXPECT_FALSE(cast.IsConnected());
    // A grid placement leaves the grab distance at 0, unlike a connection or a physics hit.
    EXPECT_EQ(cast.GetGrabDistance(), 0.0f);
}

TEST(ClickStickCastGridTest, PointsSnapToStudsAndHeightsToPlates)
{
    struct Case
    {
        float x;
        bool halfStudOffset;
        float expected;
    };
    // The expected values are the nearest multiple of 0.8, plus 0.4 with the offset. 1.3 / 0.8 is
    // 1.625, which rounds to 2 and gives 1.6. Halves round away from zero: 0.4 goes to 0.8 and
    // -0.4 to -0.8.
    for (const Case& test : {Case{1.3f, true, 2.0f}, Case{1.3f, false, 1.6f}, Case{-0.39f, false, 0.0f},
                             Case{-0.39f, true, 0.4f}, Case{0.4f, false, 0.8f}, Case{-0.4f, false, -0.8f}})
    {
        ScriptedCast cast;
        // The setter switches the offset off, hence the negation.
        cast.SetNoHalfStudOffset(!test.halfStudOffset);
        // The height 0.37 is no multiple of a plate, so a snap in y would show.
        Vector3 point(test.x, 0.37f, test.x);
        cast.SnapPointToGrid(point);
        EXPECT_NEAR(point.x, test.expected, 1e-5f) << test.x << (test.halfStudOffset ? " with" : " without");
        EXPECT_NEAR(point.z, test.expected, 1e-5f) << test.x;
        EXPECT_EQ(point.y, 0.37f) << "y is never snapped";
    }
    // A height goes to the next plate level above it, even when it lies on a level already: 0
    // gives 0.32. For 0.5, one whole plate of 0.32 lies below, so the result is the second level,
    // 0.64.
    EXPECT_NEAR(ClickStickCastUtility::SnapToPlate(0.0f), 0.32f, 1e-6f);
    EXPECT_NEAR(ClickStickCastUtility::SnapToPlate(-0.01f), 0.0f, 1e-6f);
    EXPECT_NEAR(ClickStickCastUtility::SnapToPlate(0.5f), 0.64f, 1e-6f);
}

TEST_F(ClickStickCastTest, TheOrientationOfAConnectionIsKeptForTheNextCasts)
{
    Begin(false);
    const float quarter = 1.5707964f;
    // Both answers have the same rotation, so the second connection agrees with the kept
    // orientation and no cast is repeated.
    cast.cone = {{true, false, TurnedY(quarter, Vector3(0.0f, 0.96f, 0.0f))},
                 {true, false, TurnedY(quarter, Vector3(0.8f, 0.96f, 0.0f))}};
    ASSERT_TRUE(cast.Cast(Eye, Down, RayLength));
    EXPECT_EQ(cast.GetLastCode() & Code::OrientationSet, Code::OrientationSet);
    EXPECT_TRUE(cast.GetOrientation().IsRotationEqual(TurnedY(quarter, Vector3()), 1e-5f));
    // The grab distance runs from the start of the ray to the connected position, here straight
    // down from 10 to 0.96.
    EXPECT_NEAR(cast.GetGrabDistance(), 10.0f - 0.96f, 1e-4f);

    // The next pointer position starts turned, at the grab distance along the new ray.
    ASSERT_TRUE(cast.Cast(Vector3(0.8f, 10.0f, 0.0f), Down, RayLength));
    ASSERT_EQ(cast.coneStarts.size(), 2u);
    // The search starts from the orientation the first connection left, and 9.04 down the new ray
    // gives height 0.96 again.
    EXPECT_TRUE(cast.coneStarts[1].IsRotationEqual(TurnedY(quarter, Vector3()), 1e-5f));
    EXPECT_NEAR(cast.coneStarts[1].GetTranslation().x, 0.8f, 1e-4f);
    EXPECT_NEAR(cast.coneStarts[1].GetTranslation().y, 0.96f, 1e-4f);
    // OrientationSet is missing this time, because the connection did not change the orientation
    // already kept.
    EXPECT_EQ(cast.GetLastCode(), Code::ConeConnected | Code::OrientationComputed);
    EXPECT_EQ(cast.calls.size(), 2u);
}

TEST_F(ClickStickCastTest, ADifferentConnectingOrientationResetsItAndCastsAgain)
{
    Begin(false);
    // The recording serves to count frames by the size of the file.
    RefPointer<File> file = OpenMemoryFile("cstReset.dat", true);
    ASSERT_TRUE(cast.StartRecording(file.Get()));
    // The first cast takes one answer and keeps the turn of 0.5. The second connects at 1.0, which
    // differs, so it drops the kept orientation and searches again, taking the third answer.
    cast.cone = {{true, false, TurnedY(0.5f, Vector3(0.0f, 0.96f, 0.0f))},
                 {true, false, TurnedY(1.0f, Vector3(0.0f, 0.96f, 0.0f))},
                 {true, false, TurnedY(1.0f, Vector3(0.0f, 0.96f, 0.0f))}};
    ASSERT_TRUE(cast.Cast(Eye, Down, RayLength));
    // The file starts with a header of 8 bytes; what follows after one cast is the size of one
    // frame.
    const u64 oneFrame = file->GetSize() - 8;
    ASSERT_TRUE(cast.Cast(Eye, Down, RayLength));
    ASSERT_EQ(cast.calls, (std::vector<std::string>{"cone", "cone", "cone"}));
    EXPECT_TRUE(cast.coneStarts[2].IsRotationEqual(Matrix3D(), 1e-6f)) << "the repeat starts from identity";
    EXPECT_TRUE(cast.GetOrientation().IsRotationEqual(TurnedY(1.0f, Vector3()), 1e-5f));
    // Two calls of Cast make three frames, because the repeated cast counts as a frame of its own.
    EXPECT_EQ(cast.GetFrame(), 3u);
    EXPECT_EQ(file->GetSize(), 8 + 3 * oneFrame) << "the reset writes its frame, then the repeated one";
    cast.StopRecording(true);
}

TEST_F(ClickStickCastTest, APhysicsHitPlacesAtTheTimeOfImpactAndClimbsByPlates)
{
    Begin(true);
    // Hit 6.5 units down the sweep from a start at height 10: the contact lies at 3.51,
    // whose plate level is 3.52; that one and the next are occupied.
    cast.sweeps = {{true, 6.5f}, {true, 0.0f}, {true, 0.0f}, {false, 0.0f}};
    cast.sphere = {{}};
    ASSERT_TRUE(cast.Cast(Eye, Down, RayLength));
    ASSERT_EQ(cast.overlapStarts.size(), 3u);
    // The levels are 11, 12 and 13 plates of 0.32. The first two overlap tests hit, so the third
    // level is the one taken.
    const float levels[] = {3.52f, 3.84f, 4.16f};
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(cast.overlapStarts[i].GetTranslation().y, levels[i], 1e-4f) << i;
        // The ray comes down at x 0, which the half stud offset moves to 0.4.
        EXPECT_NEAR(cast.overlapStarts[i].GetTranslation().x, 0.4f, 1e-5f) << "snapped to the grid";
    }
    EXPECT_NEAR(cast.GetPlacement().GetTranslation().y, 4.16f, 1e-4f);
    // Measured to the final position and not to the contact: 5.84 down and 0.4 to the side in both
    // x and z, about 5.87.
    EXPECT_NEAR(cast.GetGrabDistance(), Distance(Eye, Vector3(0.4f, 4.16f, 0.4f)), 1e-3f);
    EXPECT_EQ(cast.GetLastCode(), Code::PhysicsPlaced | Code::SphereTried | Code::OrientationSet);
}

TEST_F(ClickStickCastTest, WhenEveryPlateLevelIsTakenThePlacementStaysUnderThePointer)
{
    Begin(true);
    // The first answer is the sweep and the other 39 report overlaps, more than the climb asks for
    // before it gives up.
    cast.sweeps = std::deque<SweepAnswer>(40, SweepAnswer{true, 0.5f});
    cast.sphere = {{}};
    ASSERT_TRUE(cast.Cast(Eye, Down, RayLength));
    EXPECT_FALSE(cast.overlapStarts.empty());
    // Before the searches the placement is the drag point, where the ray meets the ground.
    EXPECT_TRUE(cast.GetPlacement().IsEqual(Matrix3D(), 1e-5f));
    // PhysicsPlaced is set here too, so the code tells that the sweep hit, not that a free level
    // was found.
    EXPECT_EQ(cast.GetLastCode(), Code::PhysicsPlaced | Code::SphereTried | Code::OrientationSet);
}

TEST_F(ClickStickCastTest, BeginRefusesAnEmptyDraggedSceneAndKeepsTheScenes)
{
    Begin(false);
    cast.cone = {{true, false, Moved(Vector3(0.0f, 0.96f, 0.0f))}};
    ASSERT_TRUE(cast.Cast(Eye, Down, RayLength));
    // Makes sure the cast left something to clear; otherwise the checks after the refused Begin
    // would prove nothing.
    ASSERT_FALSE(cast.GetOrientation().IsIdentity() && cast.GetGrabDistance() == 0.0f);

    LibraryScene empty;
    // The refusal keeps the scenes of the earlier Begin but still clears the orientation, the grab
    // distance and the connections. Keeping the old scenes matters here, as the empty one is
    // destroyed before the fixture ends the cast.
    EXPECT_FALSE(cast.Begin(model.scene.Get(), empty.scene.Get(), nullptr, false));
    EXPECT_EQ(cast.GetTargetScene(), model.scene.Get());
    EXPECT_EQ(cast.GetDraggedScene(), dragged.scene.Get());
    EXPECT_TRUE(cast.GetOrientation().IsIdentity());
    EXPECT_EQ(cast.GetGrabDistance(), 0.0f);
    EXPECT_FALSE(cast.IsConnected());
    EXPECT_TRUE(cast.GetResult().connections.IsEmpty());
}

TEST_F(ClickStickCastTest, TestInPlaceTriesOnlyTheIdentityAndRecordsNothing)
{
    Begin(false);
    cast.SetTestInPlace(true);
    ASSERT_TRUE(cast.Cast(Eye, Down, RayLength));
    // The position given here is ignored: TestInPlace in the scripted cast checks that it receives
    // the identity.
    ASSERT_TRUE(cast.CastSimple(Moved(Vector3(3, 3, 3))));
    EXPECT_EQ(cast.calls, (std::vector<std::string>{"in place", "in place"}));
    EXPECT_TRUE(cast.IsConnected());
    EXPECT_EQ(cast.GetFrame(), 0u);

    // While recording the switch is ignored: the searches run and every frame is written.
    RefPointer<File> file = OpenMemoryFile("cstInPlace.dat", true);
    ASSERT_TRUE(cast.StartRecording(file.Get()));
    ASSERT_TRUE(cast.Cast(Eye, Down, RayLength));
    // Two calls in place come from before, and the recorded cast adds the cone and the sphere
    // search, both without an answer.
    ASSERT_EQ(cast.calls.size(), 4u);
    EXPECT_EQ(cast.calls[2], "cone");
    // The file holds the header and the three records of one full frame.
    EXPECT_EQ(file->GetSize(), 8u + ClickStickCastUtility::InputRecordSize +
                                   ClickStickCastUtility::DerivedRecordSize +
                                   ClickStickCastUtility::ResultRecordSize);
    cast.StopRecording(true);
}

// A recording of real casts against the shipped bricks, replayed against the same model.
class ClickStickReplayTest : public ClickStickCastTest
{
protected:
    // A drag across the 2 × 4 and beside it, connecting and not, then a move-tool cast.
    static bool Drag(ClickStickCastSimpleUtility& utility)
    {
        // Returns false at the first cast that fails, so a recording is either the full sequence
        // or a failed test.
        for (float x : {0.1f, 0.5f, 0.9f, 3.0f, 0.3f})
            if (!utility.Cast(Vector3(x, 10.0f, 0.35f), Down, RayLength))
                return false;
        return utility.CastSimple(Moved(Vector3(0.2f, 1.0f, 0.1f)));
    }

    // Collects the replay's reports but leaves the searches real, so the recorded results are
    // compared with what the bricks give now.
    class ReplayingCast : public ClickStickCastSimpleUtility
    {
    public:
        void OnReplayEnded(bool completed) override { ended.push_back(completed); }
        void OnReplayMismatch(u32 frameNumber, u32, u32, const Matrix3D&, const Matrix3D&) override
        {
            mismatchFrames.push_back(frameNumber);
        }
        std::vector<bool> ended;
        std::vector<u32> mismatchFrames;
    };

    // Call this inside ASSERT_NO_FATAL_FAILURE, as a failed assertion returns from here and would
    // let the test go on with half a recording.
    void Record(const char* name)
    {
        ClickStickCastSimpleUtility recorder;
        ASSERT_TRUE(recorder.Begin(model.scene.Get(), dragged.scene.Get(), nullptr, false));
        recorder.UpdateDragBounds();
        RefPointer<File> file = OpenMemoryFile(name, true);
        ASSERT_TRUE(recorder.StartRecording(file.Get()));
        ASSERT_TRUE(Drag(recorder));
        // These are the targets of the latest cast, the CastSimple at the end of Drag, so they are
        // read before the cast is ended.
        recorder.GetTargetParts(targets);
        recorder.StopRecording(true);
        recorder.End(true);
    }

    BasicArray<RefPointer<Part>> targets;
};

TEST_F(ClickStickReplayTest, ARecordedDragReplaysWithoutMismatch)
{
    ASSERT_NO_FATAL_FAILURE(Record("cstRecording.dat"));
    // The last cast joins the dragged brick to the model's, whose part is the target.
    ASSERT_EQ(targets.GetSize(), 1u);
    EXPECT_EQ(targets[0].Get(), model.bricks[0]->GetParts()[0].Get());

    ReplayingCast replay;
    ASSERT_TRUE(replay.Begin(model.scene.Get(), dragged.scene.Get(), nullptr, false));
    // The recorder updated its drag bounds before its first frame, so the replay does the same to
    // start from the same state.
    replay.UpdateDragBounds();
    RefPointer<File> file = OpenMemoryFile("cstRecording.dat", false);
    ASSERT_TRUE(replay.StartReplay(file.Get()));
    // The replay reads its rays from the file: the rays given here do not matter.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(replay.Cast(Vector3(50, 50, 50), Down, 1.0f)) << i;
    // The calls must come in the recorded order, five of Cast and one of CastSimple, because a
    // frame of the other kind ends the replay.
    ASSERT_TRUE(replay.CastSimple(Matrix3D()));
    EXPECT_TRUE(replay.mismatchFrames.empty());
    EXPECT_EQ(replay.ended, std::vector<bool>{true});
    EXPECT_FALSE(replay.IsReplaying());
    // Six calls make at least six frames; a cast that resets its orientation and repeats adds one
    // more.
    EXPECT_GE(replay.GetFrame(), 6u);
    replay.End(true);
}

TEST_F(ClickStickReplayTest, AChangedModelIsReportedFrameByFrame)
{
    ASSERT_NO_FATAL_FAILURE(Record("cstChanged.dat"));
    // With empty queues the scripted searches all miss, which stands for a model where nothing
    // fits any longer.
    ScriptedCast replay;
    ASSERT_TRUE(replay.Begin(model.scene.Get(), dragged.scene.Get(), nullptr, false));
    RefPointer<File> file = OpenMemoryFile("cstChanged.dat", false);
    ASSERT_TRUE(replay.StartReplay(file.Get()));
    // Nothing connects any more: the first frame connected before and now differs.
    ASSERT_TRUE(replay.Cast(Eye, Down, RayLength));
    ASSERT_FALSE(replay.mismatches.empty());
    // Frames are numbered from 0, so the very first cast is the one reported.
    EXPECT_EQ(replay.mismatches[0].frame, 0u);
    EXPECT_EQ(replay.mismatches[0].recorded & Code::ConeConnected, Code::ConeConnected);
    EXPECT_EQ(replay.mismatches[0].code & Code::ConeConnected, 0u);
    replay.End(true);
}

TEST_F(ClickStickCastTest, BadReplayFilesEndTheReplayAtOnce)
{
    Begin(false);
    std::string header(ClickStickCastUtility::RecordingHeader, 8);
    // The first file has bytes enough, so it is the tag that ends the replay. The second has the
    // tag of a full frame, but the 20 bytes after it are too few.
    std::string wrongTag = header + std::string("10D3") + std::string(400, '\0');
    std::string shortFrame = header + std::string("20D2") + std::string(20, '\0');
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    for (const Case& test :
         {Case{"a simple frame where a full one belongs", wrongTag}, Case{"a frame cut short", shortFrame}})
    {
        SCOPED_TRACE(test.name);
        RefPointer<File> file = OpenMemoryFile("cstBad.dat", true);
        // Both cases use the same file name, so bytes of the earlier case are removed first.
        ASSERT_TRUE(file->SetSize(0));
        ASSERT_TRUE(file->Write(test.bytes.size(), test.bytes.data(), nullptr));
        // Writing leaves the position at the end, and the replay has to read from the start.
        ASSERT_TRUE(file->Seek(0));
        cast.ended.clear();
        cast.calls.clear();
        ASSERT_TRUE(cast.StartReplay(file.Get()));
        EXPECT_FALSE(cast.Cast(Eye, Down, RayLength));
        EXPECT_EQ(cast.ended, std::vector<bool>{false});
        EXPECT_FALSE(cast.IsReplaying());
        EXPECT_TRUE(cast.calls.empty()) << "no search runs on bad data";
        EXPECT_EQ(file->GetSize(), test.bytes.size()) << "a replayed file is never cut";
    }

    RefPointer<File> file = OpenMemoryFile("cstNoHeader.dat", true);
    // Seven characters and the closing zero make 8 bytes, the length of a header, so StartReplay
    // must refuse the file for its content.
    ASSERT_TRUE(file->Write(8, "CSCU001", nullptr));
    ASSERT_TRUE(file->Seek(0));
    EXPECT_FALSE(cast.StartReplay(file.Get()));
}

TEST(ClickStickOrientationTest, QuarterTurnsAboutTheAxisNearestTheGivenDirection)
{
    // Modes 3 and 4 turn about a in opposite senses, mode 5 turns about b, and mode 1 is given y
    // and z and turns about x, the axis at right angles to both. A mode that does not exist leaves
    // the identity.
    struct Case
    {
        u32 mode;
        Vector3 a;
        Vector3 b;
        Vector3 xImage;
    };
    // Where the x axis goes after one call from the identity.
    const std::vector<Case> cases = {
        {3, Vector3(0, 2, 0), Vector3(), Vector3(0, 0, -1)},       // about +y, a not normalised
        {4, Vector3(0, 1, 0), Vector3(), Vector3(0, 0, 1)},        // about +y, the other way
        {5, Vector3(), Vector3(0, 0, -1), Vector3(0, -1, 0)},      // about −z
        {1, Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 0)}, // about x: x stays
        {7, Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 0)}, // no such mode
    };
    for (const Case& test : cases)
    {
        ClickStickCastSimpleUtility cast;
        cast.SetOrientationFromAxes(test.mode, test.a, test.b);
        const Vector3 x = Vector3(1, 0, 0).GetRotated(cast.GetGrabTransformation());
        EXPECT_NEAR(Distance(x, test.xImage), 0.0f, 1e-5f) << "mode " << test.mode;
    }
    ClickStickCastSimpleUtility cast;
    // Turns the grab away from the identity first, so that mode 0 has something to reset.
    cast.SetOrientationFromAxes(3, Vector3(0, 1, 0), Vector3());
    cast.SetOrientationFromAxes(0, Vector3(), Vector3());
    EXPECT_TRUE(cast.GetGrabTransformation().IsIdentity());
}

TEST_F(ClickStickCastTest, TheGrabSetsTheGroundPlaneAndTheRayStillReachesAnywhere)
{
    // The qualified call passes by the override in ScriptedCast and reads the bounds the utility
    // keeps itself. The copy is taken before UpdateDragBounds so that it can be compared
    // afterwards.
    const BoundingBox world = cast.ClickStickCastSimpleUtility::GetDragBounds();
    cast.SetGrabOffset(Moved(Vector3(0.0f, -0.5f, 0.0f)));
    Begin(false);
    cast.UpdateDragBounds();
    BoundingBox brick;
    dragged.scene->GetBoundingBox(brick, true);
    // The grab moves the bricks down by 0.5, so their lowest point lies at min.y - 0.5; the offset
    // is that height negated.
    EXPECT_NEAR(cast.GetLowestPointOffset(), 0.5f - brick.min.y, 1e-5f);
    const BoundingBox& after = cast.ClickStickCastSimpleUtility::GetDragBounds();
    EXPECT_EQ(after.min.x, world.min.x);
    EXPECT_EQ(after.max.z, world.max.z);

    // Aimed at the floor far from the origin, the drag point lands on the ground plane
    // there, not on a face of the content's box.
    Vector3 point;
    bool nearPlane = false;
    const Vector3 start(0.0f, 10.0f, 20.0f);
    // The ray goes 3 across for each 1 down. If the plane lies at 0.5, it is met after a drop of
    // 9.5, at x 28.5, which is well within the length of 100.
    Vector3 direction(3.0f, -1.0f, 0.0f);
    direction.Normalize();
    ASSERT_TRUE(cast.FindDragPoint(start, direction, 100.0f, after, cast.GetPlaneOffset(), point, nearPlane));
    EXPECT_TRUE(nearPlane);
    EXPECT_NEAR(point.y, -cast.GetPlaneOffset(), 1e-4f);
    EXPECT_NEAR(point.x, 3.0f * (start.y - point.y), 1e-3f);
    cast.SetGridLevelOffset(-1.0f);
    // The plane offset is the grid level minus the lowest point offset. With a lowest point offset
    // of 0.5 this gives -1.5, and the plane itself lies at the negated value, 1.5.
    EXPECT_NEAR(cast.GetPlaneOffset(), -1.0f - cast.GetLowestPointOffset(), 1e-6f);
}

} // namespace
} // namespace VARO::Testing
