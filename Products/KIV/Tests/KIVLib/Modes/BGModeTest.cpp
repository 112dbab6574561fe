/*
 * Checks how the guide mode steps, animates, previews, draws and moves the camera, using a
 * hand-made list of events in place of a generated instruction. A typical test adds steps to the
 * application, asks the mode for a step, a part or the preview, then moves the manual clock and
 * calls Update so that the queue catches up with the time. Results are read from the queue of
 * active parts, from the application's position and notifications, from the view's camera, or from
 * a render queue that records places instead of drawing. Steps must be added before the mode is
 * asked to walk them.
 */
#include "KIVLib/Modes/BGMode.h"
#include "KIVLib/Modes/NextStepBICommand.h"

#include "../BuildingView/SceneControlTestSupport.h"
#include "BGModeTestSupport.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BICameraChangeFinder.h"
#include "Base/ManualClock.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Records what the mode draws: each mesh's translation.
class RecordingQueueBGMode : public RenderQueue
{
public:
    RecordingQueueBGMode() : RenderQueue(nullptr, 16) {}
    // One entry is kept per call, in call order, so counting entries counts meshes. Nothing is
    // passed on to the base queue.
    void Add(Mesh*, const Matrix3D& world, float, s32, float) override { places.push_back(world.GetTranslation()); }

    std::vector<Vector3> places;
};

// Where a set of boxes lands in the picture of a camera, in normalised device coordinates.
struct PictureRectangle
{
    // The range starts inside out, so the first corner sets all four sides. With no boxes it stays
    // that way, with left greater than right.
    float left = 1e30f;
    float right = -1e30f;
    float bottom = 1e30f;
    float top = -1e30f;
};

PictureRectangle ProjectBoxes(const std::vector<BoundingBox>& boxes, const Camera& camera)
{
    Matrix3D clip;
    // Projection times view, so a world point goes through the view first and the projection
    // second.
    Matrix3D::Multiply(clip, camera.GetProjectionMatrix(), camera.GetViewMatrix());
    const float* m = clip;
    PictureRectangle picture;
    for (const BoundingBox& box : boxes)
        for (u32 corner = 0; corner < 8; ++corner)
        {
            // The three bits of the corner number choose max or min for x, y and z. Corner 5 is
            // binary 101 and gives max.x, min.y, max.z.
            const Vector3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                            (corner & 4) ? box.max.z : box.min.z);
            // The matrix is stored by columns, so one row is found at every fourth element.
            // Dividing by w turns clip coordinates into device coordinates, which presumes that
            // the boxes lie in front of the camera, where w is positive.
            const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
            const float x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
            const float y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
            picture.left = std::min(picture.left, x);
            picture.right = std::max(picture.right, x);
            picture.bottom = std::min(picture.bottom, y);
            picture.top = std::max(picture.top, y);
        }
    return picture;
}

// Four 2x4 bricks apart from each other on the building view's scene, an instruction brick
// for each, and the guide mode over a hand-made instruction, all on a clock the test moves.
class BGModeTest : public SceneControlFixture<>
{
protected:
    BGModeTest() : SceneControlFixture("bgmode") {}

    void SetUp() override
    {
        // Registration comes before the view is created, so that the view can be given its
        // instruction holder; the test that stores an instruction relies on finding one there.
        BI::RegisterWithBuildingView();
        ASSERT_NO_FATAL_FAILURE(CreateInitializedView());
        std::vector<Brick*> placed;
        for (int i = 0; i < 4; ++i)
        {
            // The bricks stand at x = 0, 40, 80 and 120. DrawnMeshesPerBrick divides by the same
            // 40, so the two numbers have to change together.
            sceneBricks.push_back(PutBrick(Brick2x4, Translation(Vector3(40.0f * i, 0.0f, 0.0f)), SmallLibrary::kRed,
                                           false));
            placed.push_back(sceneBricks.back().Get());
        }
        // The instruction bricks take their placements from the scene elements, so the scene
        // bricks must already be in position here.
        bricks = InstructionBricksOf(placed);
        application = std::make_unique<StepThroughApplication>(scene.Get());
        mode = Make<StepThroughMode>(controls.Get(), window.Get(), view.Get(), application.get());
        clock = std::make_unique<ManualClock>(1000000000);
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp. The mode holds a plain pointer to the
        // application, so the mode is released before the application is destroyed, and the bricks
        // are released only after the events that refer to them. The holder's maker is static
        // state and is cleared last, so that it does not carry over into the next test.
        clock.reset();
        mode = nullptr;
        application.reset();
        bricks.clear();
        sceneBricks.clear();
        SceneControlFixture::TearDown();
        BuildingInstructionHolder::SetMaker(nullptr);
    }

    BIBrick* InstructionBrick(int i) const { return bricks[static_cast<size_t>(i)].Get(); }

    // How far above its place the queued part at index shows the brick.
    float HeightAbovePlace(u32 index) const
    {
        const BGMode::ActivePart& part = mode->GetActiveParts()[index];
        // Only the first element is measured, which is enough for a single brick because its
        // elements move together.
        PrimitiveElement* element = part.event->GetBrick()->GetElements()[0];
        Matrix3D place;
        element->GetTransformation(place);
        const Matrix3D* shown = part.transforms.Lookup(element);
        // NAN makes every EXPECT_NEAR fail, so a part without a shown transform cannot pass for
        // one standing at its place.
        return shown ? shown->GetTranslation().y - place.GetTranslation().y : NAN;
    }

    // How many meshes the snapshot draws of each scene brick, told apart by their places
    // 40 units apart; brick 0 must stand in its place and every other one 5 units above.
    std::vector<int> DrawnMeshesPerBrick()
    {
        const RefPointer<RecordingQueueBGMode> queue = Make<RecordingQueueBGMode>();
        RenderSceneSnapshot(mode.Get(), queue.Get());
        std::vector<int> meshesOf(4, 0);
        for (const Vector3& place : queue->places)
        {
            // Rounding leaves room for a mesh origin up to 20 units off the brick's own x: 43 / 40
            // rounds to 1, and -3 / 40 rounds to 0.
            const int brick = static_cast<int>(std::lround(place.x / 40.0f));
            if (brick < 0 || brick >= 4)
            {
                // A place such as x = 170 rounds to 4, which would index past the four counters,
                // so it is reported and skipped.
                ADD_FAILURE() << "a mesh at " << place.x;
                continue;
            }
            ++meshesOf[static_cast<size_t>(brick)];
            Matrix3D own;
            ElementOf(sceneBricks[static_cast<size_t>(brick)].Get())->GetTransformation(own);
            // Callers must therefore draw at the moment when the moving bricks are halfway, 250 ms
            // into a flight of 10 units in 500 ms.
            EXPECT_NEAR(place.y - own.GetTranslation().y, brick == 0 ? 0.0f : 5.0f, 0.001f) << brick;
        }
        return meshesOf;
    }

    std::unique_ptr<ManualClock> clock;
    std::vector<RefPointer<Brick>> sceneBricks;
    std::vector<RefPointer<BIBrickPrimitive>> bricks;
    std::unique_ptr<StepThroughApplication> application;
    RefPointer<StepThroughMode> mode;
};

// Walks the clock through the flight of two bricks and checks the height of each and the moment it
// leaves the queue. The speed is 10 / 500 = 0.02 units per ms. At 250 ms the first brick has
// fallen 5 units, while the second has flown for 250 - 66 = 184 ms and fallen 3.68, leaving 6.32.
TEST_F(BGModeTest, TheBricksOfAStepFlyInOneAfterAnother)
{
    application->AddStep({InstructionBrick(0), InstructionBrick(1)});
    BasicArray<BIBrick*> shown;
    ASSERT_TRUE(mode->NextStep(true, true, shown, false));
    ASSERT_EQ(shown.GetSize(), 2u);
    EXPECT_EQ(shown[0], InstructionBrick(0));
    EXPECT_EQ(shown[1], InstructionBrick(1));
    EXPECT_TRUE(InstructionBrick(1)->IsActive());

    struct Case
    {
        u64 after;
        u32 queued;
        float first;
        // Once the first brick has left, the second moves up to index 0, so from 500 ms on its
        // height is found under first: 434 ms of flight leave 10 - 8.68 = 1.32.
        float second;
    };
    // Ten units up at the start, straight down at constant speed for 500 ms; the second
    // starts 66 ms later, and each leaves the queue once it has arrived.
    const Case cases[] = {
        {0, 2, 10.0f, 10.0f},
        {66, 2, 8.68f, 10.0f},
        {250, 2, 5.0f, 6.32f},
        {499, 2, 0.02f, 1.34f},
        {500, 1, 1.32f, NAN},
        {565, 1, 0.02f, NAN},
        {566, 0, NAN, NAN},
    };
    const u64 start = clock->GetMilliseconds();
    for (const Case& c : cases)
    {
        // Each time is set from the common start rather than added to the last one, so a case can
        // be inserted or removed without shifting the others. The factor 1000 turns milliseconds
        // into microseconds.
        clock->SetMicroseconds((start + c.after) * 1000);
        mode->Update();
        ASSERT_EQ(mode->GetActiveParts().GetSize(), c.queued) << c.after;
        if (c.queued > 0)
        {
            EXPECT_NEAR(HeightAbovePlace(0), c.first, 0.001f) << c.after;
        }
        if (c.queued > 1)
        {
            EXPECT_NEAR(HeightAbovePlace(1), c.second, 0.001f) << c.after;
        }
    }
}

// Takes back the second of two steps with animation. Only its brick may be queued, starting at its
// place and rising at 0.02 units per ms, so 100 ms lift it by 2 units.
TEST_F(BGModeTest, ATakenBackStepFliesOutAndNeverMovesItsNeighbours)
{
    application->AddStep({InstructionBrick(0)});
    application->AddStep({InstructionBrick(1)});
    BasicArray<BIBrick*> shown;
    // With the second argument false the step is shown without animation, which is why the queue
    // is empty afterwards.
    ASSERT_TRUE(mode->NextStep(true, false, shown, false));
    ASSERT_TRUE(mode->NextStep(true, false, shown, false));
    EXPECT_TRUE(mode->GetActiveParts().IsEmpty());
    ASSERT_TRUE(mode->PreviousStep(true, true));
    ASSERT_EQ(mode->GetActiveParts().GetSize(), 1u);
    EXPECT_EQ(mode->GetActiveParts()[0].event->GetBrick(), InstructionBrick(1));
    EXPECT_EQ(mode->GetActiveParts()[0].direction, BGMode::kRemoving);
    EXPECT_NEAR(HeightAbovePlace(0), 0.0f, 0.001f);
    clock->AdvanceMilliseconds(100);
    mode->Update();
    EXPECT_NEAR(HeightAbovePlace(0), 2.0f, 0.001f);
}

// A part finished behind parts still moving waits at its place, not beyond it, and the parts
// ahead of it keep moving until they have arrived themselves.
TEST_F(BGModeTest, AFinishedPartWaitsAtItsPlaceBehindPartsStillMoving)
{
    application->AddStep({InstructionBrick(0), InstructionBrick(1), InstructionBrick(2)});
    application->AddStep({InstructionBrick(3)});
    BasicArray<BIBrick*> shown;
    ASSERT_TRUE(mode->NextStep(true, true, shown, false));
    clock->AdvanceMilliseconds(10);
    // NextPart passes the second step's marker and queues brick 3 at 10 ms, while the first step's
    // bricks are still in flight.
    ASSERT_TRUE(mode->NextPart(true));
    clock->AdvanceMilliseconds(500);
    mode->Update();
    // The time is now 510 ms. Brick 0 arrived at 500 and has left. Brick 1 started at 66, so 444
    // ms of flight leave 10 - 8.88 = 1.12. Brick 3 started at 10 and has just completed its 500
    // ms, but it stays queued behind the others.
    ASSERT_EQ(mode->GetActiveParts().GetSize(), 3u);
    EXPECT_EQ(mode->GetActiveParts()[0].event->GetBrick(), InstructionBrick(1));
    EXPECT_NEAR(HeightAbovePlace(0), 1.12f, 0.001f);
    EXPECT_EQ(mode->GetActiveParts()[2].event->GetBrick(), InstructionBrick(3));
    EXPECT_NEAR(HeightAbovePlace(2), 0.0f, 0.001f);
    clock->AdvanceMilliseconds(100);
    mode->Update();
    // At 610 ms brick 1, due at 566, is gone as well, so index 1 is now brick 3. It must still
    // show height 0 although its flight ended 100 ms ago.
    EXPECT_NEAR(HeightAbovePlace(1), 0.0f, 0.001f);
}

// Follows the preview tick by tick through two steps of one brick each. The list holds four
// events, a marker and a brick per step, so the position goes to 2 and then to 4.
TEST_F(BGModeTest, ThePreviewStepsOnWhileNothingMovesAndStopsAtTheEnd)
{
    application->AddStep({InstructionBrick(0)});
    application->AddStep({InstructionBrick(1)});
    ASSERT_TRUE(mode->ShowPreview());
    EXPECT_EQ(mode->commandUpdates, 1);
    struct Tick
    {
        u64 advance;
        int position;
        u32 queued;
        bool preview;
    };
    // An Update either finishes a flight or takes the next step, not both: the tick that empties
    // the queue leaves the position at 2, and the following one, with no time passed, moves it to
    // 4. In the same way the preview ends one Update after the last brick has landed.
    const Tick ticks[] = {
        {0, 2, 1, true},   {499, 2, 1, true}, {1, 2, 0, true},
        {0, 4, 1, true},   {500, 4, 0, true}, {0, 4, 0, false},
    };
    for (const Tick& tick : ticks)
    {
        clock->AdvanceMilliseconds(tick.advance);
        mode->Update();
        EXPECT_EQ(application->position, tick.position);
        EXPECT_EQ(mode->GetActiveParts().GetSize(), tick.queued);
        EXPECT_EQ(mode->IsPreviewShown(), tick.preview);
    }
    // One update came from ShowPreview, and just one more is allowed over all six ticks.
    EXPECT_EQ(mode->commandUpdates, 2);
}

// The step consists of its marker alone, so the position moves to 1 with nothing to animate. The
// preview has to end in that same Update.
TEST_F(BGModeTest, AStepWithoutBricksEndsThePreview)
{
    application->AddStep({});
    ASSERT_TRUE(mode->ShowPreview());
    mode->Update();
    EXPECT_EQ(application->position, 1);
    EXPECT_TRUE(mode->GetActiveParts().IsEmpty());
    EXPECT_FALSE(mode->IsPreviewShown());
}

// With an empty event list both part calls fail silently. NextStep fails too, but it still
// notifies the application once, with true.
TEST_F(BGModeTest, WithoutAFurtherPartNothingIsQueuedOrNotified)
{
    EXPECT_FALSE(mode->NextPart(true));
    EXPECT_FALSE(mode->PreviousPart(true));
    EXPECT_TRUE(application->notified.empty());
    BasicArray<BIBrick*> shown;
    EXPECT_FALSE(mode->NextStep(true, true, shown, false));
    EXPECT_EQ(application->notified, std::vector<bool>{true});
}

// The application goes on stepping over its own scene and only hides it from the mode. The step
// therefore succeeds, while nothing is queued and the snapshot stays empty.
TEST_F(BGModeTest, WithoutACollisionSceneNothingIsDrawn)
{
    application->AddStep({InstructionBrick(0)});
    application->withCollisionScene = false;
    BasicArray<BIBrick*> shown;
    EXPECT_TRUE(mode->NextStep(true, false, shown, false));
    EXPECT_TRUE(mode->GetActiveParts().IsEmpty());
    const RefPointer<RecordingQueueBGMode> queue = Make<RecordingQueueBGMode>();
    RenderSceneSnapshot(mode.Get(), queue.Get());
    EXPECT_TRUE(queue->places.empty());
}

// Takes the first step without animation and the second with it, then draws 250 ms later, when
// brick 1 is 5 units above its place. The bricks are equal, so their mesh counts must be equal
// too.
TEST_F(BGModeTest, TheSnapshotShowsTheStepsSoFarWithMovingPartsOnTheirWay)
{
    application->AddStep({InstructionBrick(0)});
    application->AddStep({InstructionBrick(1)});
    application->AddStep({InstructionBrick(2)});
    BasicArray<BIBrick*> shown;
    ASSERT_TRUE(mode->NextStep(true, false, shown, false));
    ASSERT_TRUE(mode->NextStep(true, true, shown, false));
    clock->AdvanceMilliseconds(250);
    mode->Update();
    // Brick 0 in place, brick 1 halfway down, brick 2 not at all.
    const std::vector<int> meshesOf = DrawnMeshesPerBrick();
    EXPECT_GT(meshesOf[0], 0);
    EXPECT_EQ(meshesOf[1], meshesOf[0]);
    EXPECT_EQ(meshesOf[2], 0);
    EXPECT_EQ(meshesOf[3], 0);
    // Two bricks have been drawn by now, and the cache holds two entries.
    EXPECT_EQ(mode->GetGeometryCache().GetSize(), 2u);
}

// Puts bricks 1 and 2 into one substep and draws it halfway through its flight. Each of them must
// give as many meshes as brick 0; drawing the substep and also its members would double the count.
TEST_F(BGModeTest, AMovingSubstepIsDrawnOnceAsOneUnit)
{
    BIBrick::PrimitiveSet pair;
    pair.Insert(bricks[1].Get());
    pair.Insert(bricks[2].Get());
    const RefPointer<BIBrickSubstep> substep = Make<BIBrickSubstep>(pair, nullptr, 1.0f);
    application->AddStep({InstructionBrick(0)});
    application->AddStep({substep.Get()});
    BasicArray<BIBrick*> shown;
    ASSERT_TRUE(mode->NextStep(true, false, shown, false));
    ASSERT_TRUE(mode->NextStep(true, true, shown, false));
    clock->AdvanceMilliseconds(250);
    mode->Update();
    const std::vector<int> meshesOf = DrawnMeshesPerBrick();
    EXPECT_GT(meshesOf[0], 0);
    EXPECT_EQ(meshesOf[1], meshesOf[0]);
    EXPECT_EQ(meshesOf[2], meshesOf[0]);
    EXPECT_EQ(meshesOf[3], 0);
}

// Stores the instruction while the position is still at the start, so both steps must be storable
// without having been shown.
TEST_F(BGModeTest, TheInstructionShownIsStoredWithTheModel)
{
    BI* instruction = BI::From(view->GetBI());
    ASSERT_TRUE(instruction);
    application->AddStep({InstructionBrick(0), InstructionBrick(1)});
    application->AddStep({InstructionBrick(2)});
    ASSERT_TRUE(mode->StoreInstruction());
    EXPECT_TRUE(instruction->HasInstruction());
}

void ExpectGuidePoint(const Vector3& actual, const Vector3& expected, const char* name)
{
    EXPECT_NEAR(actual.x, expected.x, 0.001f) << name;
    EXPECT_NEAR(actual.y, expected.y, 0.001f) << name;
    EXPECT_NEAR(actual.z, expected.z, 0.001f) << name;
}

// A camera captured from the view and handed out with a step puts the view back where it
// was when the step's first part comes; a part without a camera leaves the view alone.
TEST_F(BGModeTest, AStepsCameraPutsTheViewWhereItWasCaptured)
{
    const Vector3 eye(3.0f, 20.0f, 30.0f);
    const Vector3 target(1.0f, 2.0f, 3.0f);
    view->SetCameraLookAt(eye, target, Vector3(0.0f, 1.0f, 0.0f));
    const RefPointer<StorageScene2::Camera> captured = Make<StorageScene2::Camera>();
    ASSERT_TRUE(mode->CaptureCamera(*captured));
    // The offset from target to eye is (2, 18, 27), so the distance is the square root of 1057,
    // about 32.5.
    EXPECT_NEAR(captured->distance, (eye - target).GetLength(), 0.001f);

    application->AddStep({InstructionBrick(0)}, captured.Get());
    application->AddStep({InstructionBrick(1)});
    // Moves the view away first, so that finding it back at the captured place proves the step's
    // camera was applied.
    view->SetCameraLookAt(Vector3(-40.0f, 5.0f, 0.0f), Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    // The camera belongs to the marker ahead of the brick, so NextPart has to pick it up while
    // passing that marker.
    ASSERT_TRUE(mode->NextPart(true));
    ExpectGuidePoint(view->GetCamera()->GetPosition(), eye, "eye");
    ExpectGuidePoint(view->GetCamera()->GetTarget(), target, "target");

    view->SetCameraLookAt(Vector3(-40.0f, 5.0f, 0.0f), Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    BasicArray<BIBrick*> shown;
    // NextPart has used up the first step, so this is the second one, whose marker holds no
    // camera.
    ASSERT_TRUE(mode->NextStep(true, true, shown, true));
    ExpectGuidePoint(view->GetCamera()->GetPosition(), Vector3(-40.0f, 5.0f, 0.0f), "a step without a camera");
}

// The next-step command shows a step through the camera chosen for it, framed on the model.
TEST_F(BGModeTest, TheNextStepCommandShowsTheStepThroughItsCameraWithTheModelCentred)
{
    BIBrick::PrimitiveSet model;
    std::vector<BoundingBox> boxes;
    for (int i = 0; i < 4; ++i)
    {
        model.Insert(bricks[static_cast<size_t>(i)].Get());
        boxes.push_back(InstructionBrick(i)->GetBoundingBox());
    }
    // The camera is framed for the view's own size, since the picture's proportions decide how far
    // back it must stand.
    const Vector2 size = view->GetSize();
    const RefPointer<StorageScene2::Camera> framed = BICameraChangeFinder::CreateCamera(
        Vector3(1, 1, 1), model, size.x, size.y, BICameraChangeFinder::MinimumCameraDistance);
    application->AddStep({InstructionBrick(0), InstructionBrick(1)}, framed.Get());
    application->AddStep({InstructionBrick(2), InstructionBrick(3)});
    view->SetCameraLookAt(Vector3(-40.0f, 30.0f, -40.0f), Vector3(), Vector3(0.0f, 1.0f, 0.0f));

    const RefPointer<NextStepBICommand> command = Make<NextStepBICommand>(mode.Get());
    command->Do();
    // The boxes were taken before the command ran, so the measurement covers the whole model and
    // not just the two bricks of this step.
    const PictureRectangle shown = ProjectBoxes(boxes, *view->GetCamera());
    // The row is wide, so its width decides the framing and is centred closely; its height
    // is framed from farther back than its own planes meet, which centres it only roughly.
    EXPECT_NEAR((shown.left + shown.right) * 0.5f, 0.0f, 0.05f) << "across";
    EXPECT_NEAR((shown.bottom + shown.top) * 0.5f, 0.0f, 0.15f) << "up and down";
    // Device coordinates run from -1 to 1, so half the extent is the share of the picture that is
    // filled: -0.8 to 0.8 gives 0.8.
    const float filled = std::max(shown.right - shown.left, shown.top - shown.bottom) * 0.5f;
    EXPECT_GT(filled, 0.6f) << "the model fills the picture";
    EXPECT_LT(filled, 1.0f) << "the whole model is in the picture";

    // The next step has no camera of its own: the view stays where the first one put it.
    const Vector3 eye = view->GetCamera()->GetPosition();
    command->Do();
    EXPECT_EQ(view->GetCamera()->GetPosition(), eye);
    command->FinalRelease();
}

} // namespace
} // namespace VARO
