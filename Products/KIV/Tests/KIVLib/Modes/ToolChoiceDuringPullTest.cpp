/*
 * Checks what a press on a toolbar button does to a pull that is still running, when the toolbar
 * lies over the building view. The templated fixture builds two script-made tool buttons above a
 * pull tool's scene and connects a ToolChoiceDuringPull to the control manager. The tests drive
 * presses, moves and ticks through the base fixture, then read the pull state, the current tool,
 * the modal control, the undo count and the place of the hose's last bone. The fixture runs with a
 * string pull tool, where the view is modal during the pull, and with a click pull tool, where the
 * grab follows the pointer.
 */
#include "KIVLib/Modes/ToolChoiceDuringPull.h"

#include "KIVLib/Application/SceneBindings.h"
#include "KIVLib/Tools/ClickPullTool.h"
#include "KIVLib/Tools/LuaTool.h"
#include "KIVLib/Tools/StringPullTool.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaButtonControl.h"
#include "Script/LuaControl.h"
#include "Script/LuaLayout.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"
#include "UI/ButtonControl.h"

#include "../Tools/PullToolTestSupport.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;

// Two tool buttons over the view's top right corner, as the toolbar floats over the building
// view: one for the pull tool, one for another tool.
constexpr const char* kToolButtons = R"xml(<Layouts>
  <Pull class="ToolButtonControl" tool=".KIV.tools.pull"/>
  <Other class="ToolButtonControl" tool=".KIV.tools.other"/>
</Layouts>)xml";

// The base depends on the template argument, so its members are reached through this-> in here.
// The test classes derive from full instances of the template and can name the same members
// directly.
template <class PullToolType> class ToolButtonsOverPullTest : public PullToolTest<PullToolType>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PullToolTest<PullToolType>::SetUp());
        ASSERT_TRUE(layouts->Parse(AString(kToolButtons)));
        state = CreateLuaState();
        ASSERT_NE(state, nullptr);
        // The classes and scene bindings are registered before any script runs, because the script
        // below calls ToolButtonControl:New and the code after this needs the global KIV to take a
        // tools table.
        LuaLayout::RegisterLuaClass(state, *layouts);
        LuaControl::RegisterLuaClass(state, this->controls.Get());
        LuaButtonControl::RegisterLuaClass(state, this->controls.Get());
        RegisterSceneBindings(state, this->controls.Get(), this->manager.Get(), this->view.Get());
        state->GetGlobals().SetObject(
            "root", LuaControl::CreateLuaObjectForControl(state, this->controls->GetBackground()));
        // The layout names its tools by the script paths .KIV.tools.pull and .KIV.tools.other, so
        // both fields are filled in before the script creates the buttons that refer to them.
        LuaPlus::LuaObject tools = state->GetGlobal("KIV").CreateTable("tools");
        tools.SetObject("pull", LuaTool::GetLuaObject(state, this->tool.Get()));
        tools.SetObject("other", LuaTool::GetLuaObject(state, other.Get()));
        ASSERT_TRUE(LuaDoString(state, "pull = ToolButtonControl:New(root, 'pull', 'Pull')\n"
                                       "pull:SetRect(124, 4, 32, 32)\n"
                                       "other = ToolButtonControl:New(root, 'other', 'Other')\n"
                                       "other:SetRect(164, 4, 32, 32)\n"));
        choice = Make<ToolChoiceDuringPull>(this->manager.Get());
        choice->Connect(this->controls.Get());
    }

    void TearDown() override
    {
        // The choice is disconnected first, while the control manager still exists. The script
        // state follows, and the base fixture with its controls, manager and view goes last.
        choice->Disconnect();
        LuaPlus::LuaState::Destroy(state);
        PullToolTest<PullToolType>::TearDown();
    }

    // Looks up a button by the global variable the set-up script assigned, so the name is "pull"
    // or "other". A control of another class would give null.
    ButtonControl* Button(const char* name) const
    {
        return dynamic_cast<ButtonControl*>(LuaControl::ControlOfValue(state->GetGlobal(name)));
    }

    // With the script's rectangles, "pull" starts at (124, 4) and is 32 by 32, so its centre is
    // (140, 20); that of "other" is (180, 20).
    static Vector2 CentreOf(const Control* control)
    {
        const Rect rect = control->GetRect();
        return (rect.min + rect.max) * 0.5f;
    }

    RefPointer<XMLDOM> layouts = Make<XMLDOM>();
    LuaPlus::LuaState* state = nullptr;
    RefPointer<BrickConnectSceneControlTool> other = Make<BrickConnectSceneControlTool>();
    RefPointer<ToolChoiceDuringPull> choice;
};

class ToolChoiceDuringPullTest : public ToolButtonsOverPullTest<StringPullTool>
{
protected:
    // A string on the hose's last bone, its free end dragged two units to the front and the
    // hose pulled after it.
    Vector3 PullTheHosesEnd()
    {
        // The click sets the string's anchor on the bone. The press that follows is placed
        // relative to that anchor's target frame, so it needs the anchor to exist already.
        Click(ScreenOfBone(hose.Get(), kHoseBones - 1));
        const Vector3 from = tool->GetAnchors()[0]->targetFrame.GetTranslation() + Vector3(0.05f, 0.0f, 0.5f);
        Press(ScreenOf(from));
        MoveTo(ScreenOf(from + Vector3(0.0f, 0.0f, 2.0f)));
        Release(ScreenOf(from + Vector3(0.0f, 0.0f, 2.0f)));
        // The hose needs simulated time to come after the dragged string, so the place returned is
        // the one reached after 60 ticks. The pull is still running at that point.
        Tick(60);
        return PlaceOf(Bone(hose.Get(), kHoseBones - 1));
    }
};

using ClickPullToolChoiceTest = ToolButtonsOverPullTest<ClickPullTool>;

TEST_F(ToolChoiceDuringPullTest, APressOnAToolButtonEndsThePullKeepingItAndChoosesTheTool)
{
    const Vector3 rest = PlaceOf(Bone(hose.Get(), kHoseBones - 1));
    const Vector3 pulled = PullTheHosesEnd();
    // These are fatal checks of the starting state: without a running pull, a modal view and a
    // hose at least visibly moved, the expectations after the click would prove nothing.
    ASSERT_TRUE(tool->IsPulling());
    ASSERT_EQ(controls->GetModalControl(), view.Get());
    ASSERT_FALSE(pulled.IsEqual(rest, 0.5f));

    // The view is still modal here, yet the press over it must reach the choice and release the
    // modal state.
    Click(CentreOf(Button("other")));
    EXPECT_FALSE(tool->IsPulling());
    EXPECT_EQ(controls->GetModalControl(), nullptr);
    EXPECT_EQ(manager->GetCurrentTool(), other.Get());
    EXPECT_TRUE(PlaceOf(Bone(hose.Get(), kHoseBones - 1)).IsEqual(pulled, 0.05f)) << "the pull is kept";
    // The whole pull is one undo step, and undoing it must bring the bone back to its rest place,
    // within a much tighter tolerance than the one for the kept pull.
    ASSERT_EQ(UndoCount(), 1u);
    undo->Undo();
    EXPECT_TRUE(PlaceOf(Bone(hose.Get(), kHoseBones - 1)).IsEqual(rest, 1e-3f));
}

TEST_F(ToolChoiceDuringPullTest, ThePullToolsOwnButtonKeepsThePullAndTheTool)
{
    PullTheHosesEnd();
    // Choosing the tool that is already current still ends the pull and records its single undo
    // step; what differs from the other button is that the current tool stays.
    Click(CentreOf(Button("pull")));
    EXPECT_FALSE(tool->IsPulling());
    EXPECT_EQ(manager->GetCurrentTool(), tool.Get());
    EXPECT_EQ(UndoCount(), 1u);
}

// Presses that must leave the pull running: not the primary button, not on an enabled tool
// button, or while a dialog holds the window above the pulling view.
TEST_F(ToolChoiceDuringPullTest, OtherPressesLeaveThePullRunning)
{
    const RefPointer<Control> dialog = Make<Control>(controls.Get());
    ASSERT_TRUE(dialog->Create(controls->GetBackground(), nullptr, Control::StyleShown,
                               Rect(0.0f, 60.0f, 20.0f, 80.0f), Control::InteractionMouse, true));
    // Each row changes one condition of the press that would otherwise end the pull: the mouse
    // button, the place, the enabled state of the button, or the modal control.
    const struct
    {
        const char* name;
        Vector2 at;
        u32 button;
        bool disabled;
        bool dialogShown;
    } cases[] = {
        {"secondary button", CentreOf(Button("other")), kRight, false, false},
        {"beside every button", Vector2(kWidth - 2.0f, kHeight - 2.0f), kLeft, false, false},
        {"disabled button", CentreOf(Button("other")), kLeft, true, false},
        {"a dialog above the view", CentreOf(Button("other")), kLeft, false, true},
    };
    // One pull serves all the rows, so a row that ended it would make the later ones fail too.
    // That is why each row puts back what it changed.
    PullTheHosesEnd();
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        Button("other")->SetEnable(!test.disabled);
        if (test.dialogShown)
            controls->SetModal(true, dialog.Get());
        Press(test.at, test.button);
        Release(test.at, test.button);
        EXPECT_TRUE(tool->IsPulling());
        EXPECT_EQ(manager->GetCurrentTool(), tool.Get());
        EXPECT_EQ(UndoCount(), 0u);
        // Taking the dialog's modal state away must hand it back to the pulling view, which the
        // check after the loop confirms.
        if (test.dialogShown)
            controls->SetModal(false, dialog.Get());
        Button("other")->SetEnable(true);
    }
    EXPECT_EQ(controls->GetModalControl(), view.Get());
}

// The grab follows the pointer over the view; on its way to the toolbar the pointer passes over
// buttons, and the button that keeps the pull keeps the hose where the pointer left the view,
// not where the buttons lie.
TEST_F(ClickPullToolChoiceTest, AToolButtonKeepsTheGrabWhereThePointerLeftTheView)
{
    const Vector3 rest = PlaceOf(Bone(hose.Get(), kHoseBones - 1));
    Click(ScreenOfBone(hose.Get(), kHoseBones - 1));
    ASSERT_TRUE(tool->IsPulling());
    // No button is held here: a click started the grab, and plain pointer moves carry it along.
    MoveTo(ScreenOf(rest + Vector3(0.0f, 0.0f, 1.5f)));
    Tick(40);
    const Vector3 left = PlaceOf(Bone(hose.Get(), kHoseBones - 1));
    ASSERT_FALSE(left.IsEqual(rest, 0.5f)) << "the grab carried the hose";

    // Ticking over each button gives the hose time to drift towards it, so a grab that still
    // followed the pointer would show up in the next check.
    for (const char* over : {"pull", "other"})
    {
        MoveTo(CentreOf(Button(over)));
        Tick(40);
    }
    EXPECT_TRUE(PlaceOf(Bone(hose.Get(), kHoseBones - 1)).IsEqual(left, 0.05f)) << "held while off the view";
    Click(CentreOf(Button("other")));
    EXPECT_FALSE(tool->IsPulling());
    EXPECT_EQ(manager->GetCurrentTool(), other.Get());
    EXPECT_TRUE(PlaceOf(Bone(hose.Get(), kHoseBones - 1)).IsEqual(left, 0.05f)) << "kept where the pointer left";
    ASSERT_EQ(UndoCount(), 1u);
    undo->Undo();
    EXPECT_TRUE(PlaceOf(Bone(hose.Get(), kHoseBones - 1)).IsEqual(rest, 1e-3f));
}

} // namespace
} // namespace VARO
