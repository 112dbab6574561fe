/*
 * Follows the click-and-stick tool from taking content to placing or cancelling it, in a scene
 * that starts with one base brick. New bricks come in through SetContent and bricks of the model
 * through PickUp. Pointer moves, turns and model changes ask for a cast, which waits for the next
 * tick of the main updater; a left press and release then place the connected content. The helpers
 * must be used in that order: Carry, HoverOverBase, Press, Release. A test's cases share one tool
 * and scene, so many of them cancel, clear the undo steps or remove placed bricks at their end.
 */
#include "KIVLib/Tools/ClickStickTool.h"

#include "Base/MainUpdater.h"
#include "Base/Platform.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/Core/BricksClipBoard.h"
#include "KIVLib/Core/BrickPalette.h"
#include "PaletteRecordSupport.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Resources/SimpleSound.h"
#include "Storage/RootDirectory.h"
#include "Support/BrickNumbers.h"
#include "TestSounds.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

RefPointer<PrimitiveElementBrick> StickRecordOf(u32 design)
{
    return PaletteRecordOf(design, SmallLibrary::kRed);
}

// Counts the casts the heartbeat runs.
class CountingClickStickTool : public ClickStickTool
{
public:
    using ClickStickTool::ClickStickTool;

    // The override sees the casts that the heartbeat asks for. The count keeps growing until a
    // test sets it back to 0.
    void UpdateCast(const Vector2& point) override
    {
        ++casts;
        lastCast = point;
        ClickStickTool::UpdateCast(point);
    }

    u32 casts = 0;
    Vector2 lastCast;
};

class ClickStickToolTest : public ToolFixture
{
protected:
    ClickStickToolTest() : ToolFixture("clickstick") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ToolFixture::SetUp());
        base = PutBrick(Brick2x4, Translation(Vector3(0.0f, 0.0f, 0.0f)));
        view->RebuildSceneMeshes();
        // This is the tool that becomes current again after a placement or a cancelled carrying,
        // so the tests compare against it.
        manager->SetDefaultTool(defaultTool.Get());
        manager->SetBrickConnect(creator.Get());
        tool = Make<CountingClickStickTool>(manager.Get());
        ASSERT_TRUE(tool->Initialize(manager->GetRender()));
        Attach(tool.Get());
        // Keys reach the view only while it has the focus; the first move only enters it.
        ASSERT_TRUE(view->SetFocus(true));
        MoveTo(Vector2(1.0f, 1.0f));
    }

    void TearDown() override
    {
        // Dropping the current tool cancels whatever a test still carries, and this has to happen
        // before the tool is released for good.
        manager->SetCurrentTool(nullptr);
        tool->FinalRelease();
        ToolFixture::TearDown();
    }

    // Runs one heartbeat. Casts happen here and not in the pointer events, so a test must tick
    // before it asks whether the content is connected.
    static void Tick() { MainUpdater::Get()->Update(); }

    // Carries one new brick as the palette or the paste command hands it over.
    void Carry(u32 design, bool repeatable = false)
    {
        // The tool is made current before it gets content, because an earlier placement may have
        // switched to the default tool. A plain new brick passes the flags false, true, false, as
        // the paste test does, and palette content passes true, false, true.
        manager->SetCurrentTool(tool.Get());
        tool->SetContent(ClickStickTool::BrickRecords{StickRecordOf(design)}, repeatable, nullptr,
                         !repeatable, repeatable);
    }

    // The pointer moved to `at`, after one tick's cast.
    Vector2 HoverAt(const Vector2& at)
    {
        // The detour by one pixel makes the second move a real one even if the pointer already
        // rests at the target. Without a change the tick would not cast.
        MoveTo(at + Vector2(1.0f, 1.0f));
        MoveTo(at);
        Tick();
        return at;
    }
    Vector2 HoverOverBase() { return HoverAt(ScreenOf(base.Get())); }

    // The bricks are collected first and removed afterwards, so that the scene's list does not
    // change while it is being walked.
    void KeepOnlyBase()
    {
        BasicArray<RefPointer<Brick>> others;
        for (const RefPointer<Brick>& brick : scene->GetBricks())
            if (brick != base)
                others.Append(brick);
        scene->RemoveBricks(others);
    }

    void SetPreference(const char* key, const char* value)
    {
        driver.preferences->SetPreference(String(key), String(value));
    }

    RefPointer<Brick> base;
    RefPointer<BrickConnectSceneControlTool> defaultTool = Make<BrickConnectSceneControlTool>();
    RefPointer<CountingClickStickTool> tool;
};

TEST_F(ClickStickToolTest, ALeftClickPlacesOnlyWhenTheReleaseStaysWithinFiftyPixels)
{
    struct Case
    {
        float dx;
        float dy;
        u32 button;
        bool placed;
    };
    // The limit is a straight distance and 50 itself is already outside: (30, 40) gives the root
    // of 900 + 1600, which is 50, and places nothing, though both parts are below 50. A right
    // click places nothing even without any movement.
    const Case cases[] = {{49.0f, 0.0f, kLeft, true},
                          {0.0f, 49.0f, kLeft, true},
                          {50.0f, 0.0f, kLeft, false},
                          {30.0f, 40.0f, kLeft, false},
                          {0.0f, 0.0f, kRight, false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.dx << "," << test.dy << " button " << test.button);
        // Placed bricks stay in the scene from case to case, so the result is compared with the
        // count before this case.
        const u32 before = scene->GetBricks().GetSize();
        Carry(Brick2x4);
        const Vector2 at = HoverOverBase();
        ASSERT_TRUE(tool->IsConnected()) << "the brick connects on top of the base";
        Press(at, test.button);
        Release(at + Vector2(test.dx, test.dy), test.button);
        EXPECT_EQ(scene->GetBricks().GetSize(), before + (test.placed ? 1u : 0u));
        EXPECT_EQ(manager->GetCurrentTool(), test.placed ? defaultTool.Get() : tool.Get());
        EXPECT_EQ(undo->GetUndoStack().GetSize(), 1u)
            << "the carrying step, or once placed the placement in its stead";
        // Cancels the content that an unplaced case still carries. The undo steps are cleared
        // after that, so the next case again expects exactly one.
        manager->SetCurrentTool(nullptr);
        undo->Clear();
    }
}

TEST_F(ClickStickToolTest, UndoWhileCarryingCancelsAndLeavesNothingToRedo)
{
    Matrix3D original;
    ElementOf(base.Get())->GetTransformation(original);
    for (const bool pickedUp : {false, true})
    {
        SCOPED_TRACE(pickedUp ? "picked up" : "new brick");
        if (pickedUp)
        {
            // The grab point is the middle of the top face: the base stands at the origin and is
            // 0.96 high.
            manager->SetCurrentTool(tool.Get());
            tool->PickUp(base->GetParts(), ElementOf(base.Get()), Vector3(0.0f, 0.96f, 0.0f), false, false,
                         nullptr);
            EXPECT_EQ(scene->GetBricks().GetSize(), 0u) << "the moved brick left the model";
        }
        else
        {
            Carry(Brick2x4);
        }
        // The tick gives the content a cast at this point before the undo, so the cancel is tested
        // on content that has already followed the pointer.
        HoverOverBase();
        ASSERT_TRUE(undo->CanUndo());
        // Undoing the carrying step ends the carrying: the default tool returns, the content is
        // emptied and no redo step is left behind.
        undo->Undo();
        EXPECT_EQ(manager->GetCurrentTool(), defaultTool.Get());
        EXPECT_TRUE(tool->GetContentScene()->IsEmpty());
        EXPECT_FALSE(undo->CanUndo());
        EXPECT_FALSE(undo->CanRedo());
        ASSERT_EQ(scene->GetBricks().GetSize(), 1u);
        // The comparison is by object, so a picked-up brick has to come back itself and not as a
        // copy.
        EXPECT_EQ(scene->GetBricks()[0].Get(), base.Get());
        Matrix3D now;
        ElementOf(base.Get())->GetTransformation(now);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(now.m[i], original.m[i], 1e-5f) << "back where it was taken from";
    }
}

TEST_F(ClickStickToolTest, APlacementIsOneUndoStepAndItsRedoPlacesTheSameBricks)
{
    const RefPointer<Brick> mover = PutBrick(Brick2x4, Translation(Vector3(3.2f, 0.0f, 0.0f)));
    view->RebuildSceneMeshes();
    Matrix3D from;
    ElementOf(mover.Get())->GetTransformation(from);
    for (const bool pickedUp : {false, true})
    {
        SCOPED_TRACE(pickedUp ? "picked up and moved" : "a new brick");
        // Drops the steps of the round before, so that the count of 1 below belongs to this
        // placement alone.
        undo->Clear();
        manager->SetCurrentTool(tool.Get());
        if (pickedUp)
            tool->PickUp(mover->GetParts(), ElementOf(mover.Get()),
                         from.GetTranslation() + Vector3(0.0f, 0.96f, 0.0f), false, false, nullptr);
        else
            tool->SetContent(ClickStickTool::BrickRecords{StickRecordOf(Brick2x4)}, false, nullptr, true,
                             false);
        const Vector2 at = HoverOverBase();
        ASSERT_TRUE(tool->IsConnected());
        Press(at);
        Release(at);
        ASSERT_EQ(undo->GetUndoStack().GetSize(), 1u);
        // A placed brick is the last in the scene's list. The reference keeps it alive after the
        // undo has removed it, so its identity can still be checked after the redo.
        const RefPointer<Brick> placed = scene->GetBricks().GetLast();
        Matrix3D dropped;
        ElementOf(placed.Get())->GetTransformation(dropped);

        undo->Undo();
        Matrix3D now;
        if (pickedUp)
        {
            ElementOf(mover.Get())->GetTransformation(now);
            EXPECT_NEAR(now.GetTranslation().x, from.GetTranslation().x, 1e-4f) << "back where it was taken";
            EXPECT_NEAR(now.GetTranslation().y, from.GetTranslation().y, 1e-4f);
        }
        else
        {
            EXPECT_FALSE(scene->GetBricks().Contains(placed)) << "the placed brick left";
        }
        undo->Redo();
        ASSERT_TRUE(scene->GetBricks().Contains(placed)) << "the same brick object";
        ElementOf(placed.Get())->GetTransformation(now);
        EXPECT_NEAR(now.GetTranslation().y, dropped.GetTranslation().y, 1e-4f) << "where it was dropped";
        EXPECT_NEAR(now.GetTranslation().x, dropped.GetTranslation().x, 1e-4f);
        // The new brick would otherwise stay on the base, and the next round would connect to it
        // and not to the base.
        if (!pickedUp)
            scene->RemoveBricks(BasicArray<RefPointer<Brick>>{placed});
    }
}

TEST_F(ClickStickToolTest, AMovedPickUpLeavesItsPlaceAndACopyLeavesTheModelWhole)
{
    // The mover starts at x 3.2 beside the base, so the final check of x 0 shows that it really
    // moved.
    const RefPointer<Brick> mover = PutBrick(Brick2x4, Translation(Vector3(3.2f, 0.0f, 0.0f)));
    view->RebuildSceneMeshes();
    struct Case
    {
        bool copy;
        u32 bricks;
        float height;
    };
    // The mover goes onto the base, then a copy of it onto itself.
    for (const Case& test : {Case{false, 2, 0.96f}, Case{true, 3, 1.92f}})
    {
        SCOPED_TRACE(test.copy ? "copy" : "move");
        // The position is read anew in each round, because the first one moves the brick from
        // beside the base to its top. The grab point is derived from it.
        Matrix3D from;
        ElementOf(mover.Get())->GetTransformation(from);
        manager->SetCurrentTool(tool.Get());
        tool->PickUp(mover->GetParts(), ElementOf(mover.Get()),
                     from.GetTranslation() + Vector3(0.0f, 0.96f, 0.0f), false, test.copy, nullptr);
        const Vector2 at = HoverOverBase();
        ASSERT_TRUE(tool->IsConnected());
        Press(at);
        Release(at);
        EXPECT_EQ(scene->GetBricks().GetSize(), test.bricks);
        EXPECT_TRUE(scene->GetBricks().Contains(mover)) << "the moved brick is the same object";
        EXPECT_EQ(manager->GetCurrentTool(), defaultTool.Get());
        const Brick* placed = scene->GetBricks().GetLast().Get();
        // The last brick in the list is the mover itself after a move and a different object after
        // a copy.
        ASSERT_EQ(placed == mover.Get(), !test.copy);
        Matrix3D now;
        ElementOf(const_cast<Brick*>(placed))->GetTransformation(now);
        // One brick height is 0.96. The moved brick rests on the base at 0.96, and the copy rests
        // on the moved brick at 2 x 0.96 = 1.92.
        EXPECT_NEAR(now.GetTranslation().y, test.height, 1e-4f);
        EXPECT_NEAR(now.GetTranslation().x, 0.0f, 1e-4f);
    }
}

TEST_F(ClickStickToolTest, OnlyPaletteContentRepeatsAndOnlyWithRepeatPasteOn)
{
    struct Case
    {
        const char* preference;
        bool palette;
        bool repeats;
    };
    // Repeating needs both palette content and the preference set to true; an unset preference
    // counts as off.
    const Case cases[] = {{"true", true, true},
                          {"false", true, false},
                          {nullptr, true, false},
                          {"true", false, false},
                          {"false", false, false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << (test.preference ? test.preference : "unset") << " palette " << test.palette);
        if (test.preference)
            SetPreference("REPEATPASTE", test.preference);
        else
            driver.preferences->RemovePreference(String("REPEATPASTE"));
        Carry(Tile, test.palette);
        const Vector2 at = HoverOverBase();
        Press(at);
        Release(at);
        EXPECT_EQ(manager->GetCurrentTool(),
                  test.repeats ? static_cast<BrickConnectSceneControlTool*>(tool.Get()) : defaultTool.Get());
        // When it repeats, the tool holds one brick again right after the placement. Otherwise the
        // content is empty and the default tool is current.
        EXPECT_EQ(tool->GetContentScene()->GetBricks().GetSize(), test.repeats ? 1u : 0u);
        manager->SetCurrentTool(nullptr);
        // Takes away the placed tile, so that the next case meets the bare base again. The
        // repeated content was cancelled just before.
        KeepOnlyBase();
    }
}

TEST_F(ClickStickToolTest, EachRotationKeyTurnsByItsModeAndTheOppositeKeyTurnsBack)
{
    Carry(Brick2x4);
    Camera* camera = view->GetCamera();
    // This direction points from the target to the camera. Both axes are worked out once, because
    // turning the content does not move the camera.
    Vector3 viewDirection = camera->GetPosition() - camera->GetTarget();
    viewDirection.Normalize();
    Vector3 screenUp = camera->GetScreenUp();
    screenUp.Normalize();
    // Every case starts from this transformation, since its opposite key must bring the content
    // back to it.
    const Matrix3D start = tool->GetGrabTransformation();
    auto expectNear = [](const Matrix3D& a, const Matrix3D& b) {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << i;
    };
    struct Case
    {
        Key key;
        Key back;
        u32 mode;
    };
    // A letter and its arrow share a mode: W and up 2, S and down 1, D and right 3, A and left 4.
    // The second key of a case turns the opposite way.
    const Case cases[] = {{Key::W, Key::S, 2}, {Key::UpArrow, Key::DownArrow, 2},
                          {Key::S, Key::W, 1}, {Key::DownArrow, Key::UpArrow, 1},
                          {Key::D, Key::A, 3}, {Key::RightArrow, Key::LeftArrow, 3},
                          {Key::A, Key::D, 4}, {Key::LeftArrow, Key::RightArrow, 4}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(test.key));
        // A separate utility starts from the same transformation and turns by the expected mode,
        // so the tool's result is checked against the full matrix and not against fixed numbers.
        ClickStickCastSimpleUtility expected;
        expected.SetGrabTransformation(start);
        expected.SetOrientationFromAxes(test.mode, viewDirection, screenUp);
        controls->OnKeyDown(test.key, 0, false);
        expectNear(tool->GetGrabTransformation(), expected.GetGrabTransformation());
        controls->OnKeyDown(test.back, 0, false);
        expectNear(tool->GetGrabTransformation(), start);
    }
    // With Shift, Command or Option held, S must not turn the content at all, so the
    // transformation stays at the start.
    for (const u32 modifiers : {KeyModifierShift, KeyModifierCommand, KeyModifierOption})
    {
        controls->OnKeyDown(Key::S, modifiers, false);
        expectNear(tool->GetGrabTransformation(), start);
    }
}

TEST_F(ClickStickToolTest, TheInspectKeyWorksOnlyInDeveloperMode)
{
    // The null entry has to come first: it leaves the preference unset, and the later entries
    // write a value that is not removed again. Of the written values only "true" turns the key on.
    for (const char* developer : {static_cast<const char*>(nullptr), "false", "nonsense", "true"})
    {
        SCOPED_TRACE(developer ? developer : "unset");
        if (developer)
            SetPreference("DeveloperMode", developer);
        Carry(Brick2x4);
        controls->OnKeyDown(Key::I, 0, false);
        // The pointer is tested before the string is built, because a std::string must not be made
        // from null.
        const bool on = developer && std::string(developer) == "true";
        EXPECT_EQ(tool->IsInspecting(), on);
        const Matrix3D before = tool->GetGrabTransformation();
        // The key S turns the content in normal use. An unchanged transformation is therefore
        // expected exactly when the tool is inspecting.
        controls->OnKeyDown(Key::S, 0, false);
        EXPECT_EQ(tool->GetGrabTransformation().IsEqual(before, 1e-6f), on)
            << "turning waits while inspecting";
        controls->OnKeyUp(Key::I, 0);
        EXPECT_FALSE(tool->IsInspecting());
    }
}

TEST_F(ClickStickToolTest, AtMostOneCastRunsPerTickAndOnlyAfterAChange)
{
    Carry(Brick2x4);
    // Uses up the cast that the new content asks for, which would otherwise be counted in the
    // first step.
    Tick();
    const Vector2 at = ScreenOf(base.Get()) + Vector2(3.0f, 3.0f);
    struct Step
    {
        const char* what;
        std::function<void()> events;
        u32 casts;
    };
    // Several changes before one tick share a single cast, as with the three moves or the move and
    // the key. A key that turns nothing, such as Q or S with Shift, asks for none.
    const std::vector<Step> steps = {
        {"three moves",
         [&] {
             MoveTo(at);
             MoveTo(at + Vector2(1, 0));
             MoveTo(at + Vector2(2, 0));
         },
         1},
        {"nothing", [] {}, 0},
        {"the model changed", [&] { view->OnElementsChanged(); }, 1},
        {"elements moved", [&] { view->OnElementsMoved(); }, 1},
        {"a key turned", [&] { controls->OnKeyDown(Key::S, 0, false); }, 1},
        {"a key with a modifier", [&] { controls->OnKeyDown(Key::S, KeyModifierShift, false); }, 0},
        {"another key", [&] { controls->OnKeyDown(Key::Q, 0, false); }, 0},
        {"a move and a key",
         [&] {
             // The pointer was last at two pixels to the right of this point, so this is a real
             // move.
             MoveTo(at);
             controls->OnKeyDown(Key::W, 0, false);
         },
         1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // The count is reset before the events and not before the tick, so a cast run directly by
        // an event would be noticed too.
        tool->casts = 0;
        step.events();
        Tick();
        EXPECT_EQ(tool->casts, step.casts);
    }
}

// A pointer that comes into the view in one move (a pen, a jump from the palette) is only
// entering it; the content is cast under it all the same.
TEST_F(ClickStickToolTest, ContentFollowsAPointerThatEntersTheViewInOneMove)
{
    Carry(Brick2x4);
    // The point lies far outside the view, so the pointer leaves it. The check below makes sure
    // that no control is under the mouse before the pointer enters again.
    MoveTo(Vector2(5000.0f, 5000.0f));
    Tick();
    ASSERT_EQ(controls->GetMouseControl(), nullptr);
    const Vector2 entered = ScreenOf(base.Get());
    // HoverAt is not used here, because its two moves would enter the view first and then move
    // inside it.
    MoveTo(entered);
    Tick();
    // The cast must use the very point of entry, not the last point from before the pointer left.
    EXPECT_FLOAT_EQ(tool->lastCast.x, entered.x);
    EXPECT_FLOAT_EQ(tool->lastCast.y, entered.y);
}

TEST_F(ClickStickToolTest, ContentIsDrawnSolidWithBoxesOnlyWhenACastConnects)
{
    Carry(Brick2x4);
    // The content is drawn into one queue and the boxes into another, so the two can be checked
    // apart.
    RefPointer<RenderQueue> overlay = Make<RenderQueue>(manager->GetRender(), 16);
    RefPointer<RenderQueue> bricks = Make<RenderQueue>(manager->GetRender(), 16);
    // A turn clears the result until the next tick casts again.
    for (const bool connected : {true, false})
    {
        SCOPED_TRACE(connected ? "connected" : "turned, not cast yet");
        // The connected pass must come first: the turn in the second pass then clears a result
        // that was really there. No tick follows the turn, since it would cast again.
        if (connected)
            HoverOverBase();
        else
            controls->OnKeyDown(Key::S, 0, false);
        ASSERT_EQ(tool->IsConnected(), connected);
        // Entries of the first pass would otherwise be counted in the second.
        overlay->Clear();
        bricks->Clear();
        tool->OnRender(Matrix3D(), manager->GetRender(), overlay.Get(), bricks.Get());
        const BasicArray<RenderEntry>& solid = bricks->GetList(RenderQueue::kOpaque);
        const BasicArray<RenderEntry>& faded = bricks->GetList(RenderQueue::kTransparent);
        // Connected content goes to the opaque list. Without a connection it goes to the
        // transparent list, drawn at half alpha.
        EXPECT_EQ(solid.IsEmpty(), !connected);
        EXPECT_EQ(faded.IsEmpty(), connected);
        for (const RenderEntry& entry : faded)
            EXPECT_FLOAT_EQ(entry.alpha, 0.5f);
        const BasicArray<RenderEntry>& boxes = overlay->GetList(RenderQueue::kOpaque);
        ASSERT_EQ(boxes.GetSize(), connected ? 1u : 0u) << "one green box, on the base";
        if (connected)
        {
            Matrix3D expected;
            // The box must match the bounding box of the base's part, which shows that it marks
            // the brick connected to and not the carried one.
            KIVUtilities::Get()->GetPartBoundingBoxMatrix(base->GetParts()[0].Get(), expected, false);
            EXPECT_TRUE(boxes[0].world.IsEqual(expected, 1e-5f));
        }
    }
}

TEST_F(ClickStickToolTest, PastingFromTheClipboardPlacesNewBricksAndLeavesItAsItWas)
{
    RefPointer<BricksClipBoard> clipboard = Make<BricksClipBoard>();
    clipboard->SetContent(BricksClipBoard::Content{StickRecordOf(Tile)});
    // Keeps the record itself, so that the end of the test can check that the clipboard still
    // holds the same object.
    const RefPointer<PrimitiveElementBrick> record = clipboard->GetContent()[0];
    std::vector<Brick*> pasted;
    for (int paste = 0; paste < 2; ++paste)
    {
        // The first placement hands over to the default tool, so the tool has to be made current
        // again for the second paste.
        manager->SetCurrentTool(tool.Get());
        tool->SetContent(clipboard->GetContent(), false, nullptr, true, false);
        // The two points lie on top of the base at z -0.8 and z 0.8, so the second tile finds its
        // place free beside the first.
        const Vector2 at = HoverAt(ScreenOf(Vector3(0.0f, 0.96f, paste == 0 ? -0.8f : 0.8f)));
        ASSERT_TRUE(tool->IsConnected());
        Press(at);
        Release(at);
        pasted.push_back(scene->GetBricks().GetLast().Get());
    }
    // The base and the two pasted tiles make 3. Both tiles stay in the scene, so different
    // addresses do mean different bricks.
    EXPECT_EQ(scene->GetBricks().GetSize(), 3u);
    EXPECT_NE(pasted[0], pasted[1]) << "each paste makes bricks of its own";
    ASSERT_EQ(clipboard->GetContent().GetSize(), 1u);
    EXPECT_EQ(clipboard->GetContent()[0].Get(), record.Get());
    clipboard->FinalRelease();
}

TEST_F(ClickStickToolTest, APlacementPlaysTheDropSoundOnlyWhileSoundsAreOn)
{
    const std::string resources = folder.Native() + "/resources";
    std::filesystem::create_directories(resources + "/Sound");
    // Long enough to be still playing when it is checked.
    WriteWave(resources + "/Sound/IA_drop.mp3", 88200);
    // The provider holds its own copy of the path, so it does not depend on this local variable.
    // It answers id 8 with the test's folder and other ids with a null directory.
    Platform::Get().SetSpecialDirectoryProvider([resources](u32 id, bool) {
        if (id != 8)
            return RefPointer<Directory>();
        return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(resources.c_str())),
                                                   false);
    });
    // The check with sounds off has to come first, while nothing is loaded yet; the null pointer
    // would prove nothing after a load.
    SetPreference("PLAYSOUND", "0");
    EXPECT_EQ(tool->GetDropSound(), nullptr) << "nothing is loaded while sounds are off";
    SetPreference("PLAYSOUND", "1");
    ASSERT_NE(tool->GetDropSound(), nullptr);
    // The loaded sound must still be silent here, so that its playing at the end can be put down
    // to the placement.
    EXPECT_FALSE(tool->GetDropSound()->IsPlaying());

    Carry(Brick2x4);
    const Vector2 at = HoverOverBase();
    ASSERT_TRUE(tool->IsConnected());
    Press(at, kLeft);
    Release(at, kLeft);
    EXPECT_EQ(scene->GetBricks().GetSize(), 2u);
    EXPECT_TRUE(tool->GetDropSound()->IsPlaying());
}

} // namespace
} // namespace VARO
