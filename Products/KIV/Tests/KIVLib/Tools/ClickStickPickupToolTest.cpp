/*
 * Drives the pick-up tool with simulated drags over three bricks and checks what it hands to the
 * click-and-stick tool. A recording subclass stores the arguments of the latest PickUp and then
 * runs the real one, so a test can compare both the hand-over and its effect on the scene. Both
 * tests attach a fresh pick-up tool per case, drag, check and then make no tool current. That last
 * step cancels the carrying and puts the bricks back, and the next case relies on it.
 */
#include "KIVLib/Tools/ClickStickPickupTool.h"

#include "KIVLib/Tools/ClickStickTool.h"
#include "Support/BrickNumbers.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// What the last pick-up handed over.
struct PickUpRecord
{
    std::vector<Part*> parts;
    PrimitiveElement* grabElement = nullptr;
    Vector3 grabPoint;
    bool grabbedElementOnly = false;
    bool copy = false;
    BrickConnectSceneControlTool* returnTool = nullptr;
};

// Notes each pick-up before carrying it out.
class RecordingClickStickTool : public ClickStickTool
{
public:
    using ClickStickTool::ClickStickTool;

    void PickUp(const BasicArray<RefPointer<Part>>& parts, PrimitiveElement* grabElement,
                const Vector3& grabPoint, bool grabbedElementOnly, bool copy,
                BrickConnectSceneControlTool* tool) override
    {
        // The loop below appends, so the record starts empty again; otherwise the parts of an
        // earlier pick-up would stay in the list.
        record = PickUpRecord{};
        for (const RefPointer<Part>& part : parts)
            record.parts.push_back(part.Get());
        record.grabElement = grabElement;
        record.grabPoint = grabPoint;
        record.grabbedElementOnly = grabbedElementOnly;
        record.copy = copy;
        record.returnTool = tool;
        ClickStickTool::PickUp(parts, grabElement, grabPoint, grabbedElementOnly, copy, tool);
    }

    const PickUpRecord& GetPickUp() const { return record; }

private:
    PickUpRecord record;
};

class ClickStickPickupToolTest : public ToolFixture
{
protected:
    ClickStickPickupToolTest() : ToolFixture("pickuptool") {}

    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function alone. The macro makes this
        // one stop too, before it uses the manager or the view.
        ASSERT_NO_FATAL_FAILURE(ToolFixture::SetUp());
        first = PutBrick(Brick2x4, Translation(Vector3(0.0f, 0.0f, 0.0f)));
        second = PutBrick(Brick2x4, Translation(Vector3(4.0f, 0.0f, 0.0f)));
        third = PutBrick(Brick2x4, Translation(Vector3(-4.0f, 0.0f, 0.0f)));
        view->RebuildSceneMeshes();
        manager->SetBrickConnect(creator.Get());
        clickStick = Make<RecordingClickStickTool>(manager.Get());
        ASSERT_TRUE(clickStick->Initialize(manager->GetRender()));
    }

    // Builds a pick-up tool that hands over to the shared clickStick and makes it the current
    // tool. clearSelection matters for a drag that starts on an unselected part: the part is taken
    // alone, or together with the selection.
    RefPointer<ClickStickPickupTool> MakeTool(bool clearSelection)
    {
        RefPointer<ClickStickPickupTool> tool = Make<ClickStickPickupTool>(clickStick.Get(), clearSelection);
        Attach(tool.Get());
        return tool;
    }

    // Presses at the brick's screen point and goes 20 pixels along both axes in two moves, so the
    // press turns into a drag and not a click.
    void DragFrom(Brick* brick)
    {
        const Vector2 from = ScreenOf(brick);
        Press(from);
        MoveTo(from + Vector2(10.0f, 10.0f));
        MoveTo(from + Vector2(20.0f, 20.0f));
        Release(from + Vector2(20.0f, 20.0f));
    }

    static Part* PartOf(Brick* brick) { return brick->GetParts()[0].Get(); }

    // Turns the references into plain pointers in the same order, so that a selection can be
    // compared with a vector directly.
    static std::vector<Part*> Parts(const BasicArray<RefPointer<Part>>& parts)
    {
        std::vector<Part*> plain;
        for (const RefPointer<Part>& part : parts)
            plain.push_back(part.Get());
        return plain;
    }

    // The current tool is dropped while clickStick is still usable, since that may cancel a
    // carrying. The base fixture goes last because the manager comes from it.
    void TearDown() override
    {
        manager->SetCurrentTool(nullptr);
        clickStick->FinalRelease();
        ToolFixture::TearDown();
    }

    RefPointer<RecordingClickStickTool> clickStick;
    RefPointer<Brick> first;
    RefPointer<Brick> second;
    RefPointer<Brick> third;
};

TEST_F(ClickStickPickupToolTest, ADragHandsTheSelectionOrThePartToTheClickAndStickTool)
{
    struct Case
    {
        const char* name;
        bool clearSelection;
        bool dragSelected;
        std::vector<int> picked; // 1 first, 2 second, 3 third
    };
    // Dragging a selected part takes the selection {1, 2} whatever clearSelection says. The
    // unselected third part goes alone as {3} when clearing and follows the selection as {1, 2, 3}
    // when keeping. The order counts, because the lists are compared as vectors.
    const std::vector<Case> cases = {
        {"a selected part, clearing", true, true, {1, 2}},
        {"a selected part, keeping", false, true, {1, 2}},
        {"an unselected part, clearing", true, false, {3}},
        {"an unselected part, keeping", false, false, {1, 2, 3}},
    };
    auto brickPart = [this](int number) {
        return PartOf(number == 1 ? first.Get() : number == 2 ? second.Get() : third.Get());
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        RefPointer<ClickStickPickupTool> tool = MakeTool(test.clearSelection);
        // The selection has to be set for each case, since the carrying of the case before has
        // cleared it.
        view->SetSelection(BasicArray<RefPointer<Part>>{RefPointer<Part>(PartOf(first.Get())),
                                                        RefPointer<Part>(PartOf(second.Get()))});
        Brick* dragged = test.dragSelected ? first.Get() : third.Get();
        DragFrom(dragged);

        EXPECT_EQ(manager->GetCurrentTool(), clickStick.Get());
        const PickUpRecord& record = clickStick->GetPickUp();
        std::vector<Part*> picked;
        for (int number : test.picked)
            picked.push_back(brickPart(number));
        EXPECT_EQ(record.parts, picked);
        EXPECT_EQ(Parts(view->GetSelection()), std::vector<Part*>{}) << "carrying clears the selection";
        EXPECT_EQ(record.grabElement, ElementOf(dragged));
        // The bricks stand at y 0 and are 0.96 high, so a hit on the top face has y 0.96.
        EXPECT_NEAR(record.grabPoint.y, 0.96f, 1e-3f) << "the top face was hit";
        EXPECT_EQ(record.returnTool, tool.Get());
        EXPECT_EQ(clickStick->GetRestoreTool(), tool.Get());
        EXPECT_FALSE(tool->IsPressed()) << "detached, the pick-up tool forgot its press";
        EXPECT_EQ(clickStick->GetContentScene()->GetBricks().GetSize(), picked.size());
        manager->SetCurrentTool(nullptr);
        EXPECT_EQ(scene->GetBricks().GetSize(), 3u) << "cancelling put the carried bricks back";
    }
}

TEST_F(ClickStickPickupToolTest, ShiftAndOptionReachThePickUpAsTwoFlags)
{
    struct Case
    {
        u32 modifiers;
        bool grabbedOnly;
        bool copy;
    };
    for (const Case& test :
         {Case{0, false, false}, Case{KeyModifierShift, true, false}, Case{KeyModifierOption, false, true},
          Case{KeyModifierShift | KeyModifierOption, true, true}, Case{KeyModifierCommand, false, false}})
    {
        RefPointer<ClickStickPickupTool> tool = MakeTool(false);
        const Vector2 from = ScreenOf(first.Get());
        Press(from);
        // The modifiers go down after the press and before the move, so the flags must reflect the
        // keys held during the drag and not those at the press.
        Hold(test.modifiers);
        MoveTo(from + Vector2(10.0f, 10.0f));
        Release(from + Vector2(10.0f, 10.0f));
        // A key-up with no modifiers left ends the hold; the next case would otherwise begin with
        // these keys still down.
        controls->OnKeyUp(Key::Shift, 0);
        const PickUpRecord& record = clickStick->GetPickUp();
        EXPECT_EQ(record.grabbedElementOnly, test.grabbedOnly) << test.modifiers;
        EXPECT_EQ(record.copy, test.copy) << test.modifiers;
        // A move takes the one dragged brick out of the model, 3 - 1 = 2, while a copy leaves 3.
        // The carried content is one brick either way.
        EXPECT_EQ(scene->GetBricks().GetSize(), test.copy ? 3u : 2u) << "a copy leaves the model whole";
        EXPECT_EQ(clickStick->GetContentScene()->GetBricks().GetSize(), 1u);
        manager->SetCurrentTool(nullptr);
    }
}

} // namespace
} // namespace VARO
