/*
 * Builds controls from XML layouts through Lua and checks what their augmentations do: dragging,
 * saved rectangles, popups, tooltips and button sounds, along with the parsing of cursor names. A
 * test makes its control by script, fetches the native control behind it, then drives it through
 * mouse handlers, window events or more script. Results are read back from the native objects, the
 * preferences or the last report. The fixture's base supplies the Lua state, window and
 * preferences that these steps share.
 */
#include "LuaControlTestSupport.h"

#include "Resources/SimpleSound.h"
#include "Script/CursorNameTable.h"
#include "Script/LuaButtonSoundAugmentation.h"
#include "UI/ButtonSoundAugmentation.h"
#include "UI/Control.h"
#include "UI/ControlManager.h"
#include "UI/DragControl.h"
#include "UI/StandardTextTooltipAugmentation.h"

#include <string>

namespace VARO::LuaTest {
namespace {

// Scripts reach an augmentation by its element name, as in pop.Popup or c.Tip, while
// GetAugmentation is asked for a native name such as "drag" or "tooltip". Saved and SavedPlace
// share one preference, so a value left by one is read by the other.
constexpr const char* kAugmentationLayouts = R"xml(<Layouts>
  <Framed class="Control" size="100,100" position="100,100">
    <Augmentations><Drag class="DragAugmentation" frame="4 4 4 4" title="20"/></Augmentations>
  </Framed>
  <Free class="Control" size="100,100" position="100,100">
    <Augmentations><Drag class="DragAugmentation"/></Augmentations>
  </Free>
  <Loose class="Control" size="100,100" position="100,100">
    <Augmentations><Drag class="DragAugmentation" constrainToParent="no"/></Augmentations>
  </Loose>
  <Saved class="Control" size="100,200" position="10,20">
    <Augmentations><Keep class="SaveRectAugmentation" preference="PanelRect"/></Augmentations>
  </Saved>
  <SavedPlace class="Control" size="100,200" position="10,20">
    <Augmentations><Keep class="SaveRectAugmentation" saveSize="0" preference="PanelRect"/></Augmentations>
  </SavedPlace>
  <Pop class="Control" size="100,100" position="100,100">
    <Children><Inner class="Control" size="50,50" position="10,10" hit="1"/></Children>
    <Augmentations><Popup class="PopupAugmentation"/></Augmentations>
  </Pop>
  <Anchor class="Control" size="10,10" position="200,150"/>
  <Clicking class="Control" size="10,10">
    <Augmentations><Sound class="ButtonSoundAugmentation"/></Augmentations>
  </Clicking>
  <Tipped class="Control" size="10,10">
    <Augmentations><Tip class="StandardTextTooltipAugmentation" text="plain" locText="TIP"/></Augmentations>
  </Tipped>
</Layouts>)xml";

class LuaAugmentationTest : public LuaControlTest
{
protected:
    LuaAugmentationTest() : LuaControlTest(kAugmentationLayouts) {}

    // The name serves as both the Lua global and the control's name, so a second call with the
    // same name replaces the global. The texts are pasted into the script unescaped and must hold
    // no quotes. Inside the fixture this hides VARO::Make, which has to be qualified there.
    Control* Make(const char* layout, const char* name = "c")
    {
        std::string text = std::string(name) + " = Control:New(root, '" + name + "', '" + layout + "')";
        Script(text.c_str());
        return ControlOf(name);
    }

    // Gives nullptr for a missing name and for an augmentation of another type. The pointer is
    // borrowed: the local reference ends on return, so the control has to keep the augmentation
    // alive.
    template <class T> T* Augmentation(Control* control, const char* name)
    {
        RefPointer<ControlAugmentation> found;
        if (!control->GetAugmentation(String(name), found))
            return nullptr;
        return dynamic_cast<T*>(found.Get());
    }

    // A drag from one point to another, in the control's coordinates.
    static void Drag(Control* control, const Vector2& from, const Vector2& to)
    {
        // The release repeats the point of the move although the control has moved by then.
        // Expected positions count the offset once, so the release must not shift the control
        // again.
        control->OnMousePressed(from, 0);
        control->OnMouseMoved(to);
        control->OnMouseReleased(to, 0);
    }
};

TEST_F(LuaAugmentationTest, DragHitCodesAndCursorsOfAFramedControl)
{
    struct Case
    {
        Vector2 point;
        u32 code;
        u32 cursor;
    };
    // The control is 100 by 100 with a frame of 4 and a title of 20. Thus (2,2) lies in both the
    // left and top frame, (50,10) is past the frame but in the title, and 97 and 98 lie beyond 100
    // - 4 = 96. At x = 100 the point is already outside, so the right edge is exclusive.
    const Case cases[] = {
        {Vector2(2.0f, 2.0f), DragTopLeft, 15},  {Vector2(50.0f, 10.0f), DragMove, 5},
        {Vector2(50.0f, 50.0f), DragNothing, 1}, {Vector2(97.0f, 50.0f), DragRight, 13},
        {Vector2(50.0f, 98.0f), DragBottom, 11}, {Vector2(100.0f, 50.0f), DragNothing, 1},
    };
    Control* control = Make("Framed");
    auto* drag = Augmentation<LuaDragAugmentation>(control, "drag");
    ASSERT_NE(drag, nullptr);
    for (const Case& c : cases)
    {
        EXPECT_EQ(drag->GetHitArea(c.point), c.code) << c.point.x << "," << c.point.y;
        control->OnMouseMoved(c.point);
        EXPECT_EQ(control->GetCursorShape(), c.cursor) << c.point.x << "," << c.point.y;
    }
}

TEST_F(LuaAugmentationTest, DraggingPastTheParentStopsAtItsEdgeUnlessUnconstrained)
{
    // The pull is -200 - 10 = -210, which takes Loose from 100 to -110. For Free the mouse point
    // stops at the parent's edge 0, and the control ends at 0 - 10 = -10: the grabbed point is
    // held inside, not the whole rectangle.
    struct Case
    {
        const char* layout;
        Vector2 position;
    };
    // Grabbed at (10, 10) and pulled 200 to the left of the control.
    const Case cases[] = {{"Free", Vector2(-10.0f, 100.0f)}, {"Loose", Vector2(-110.0f, 100.0f)}};
    for (const Case& c : cases)
    {
        Control* control = Make(c.layout);
        Drag(control, Vector2(10.0f, 10.0f), Vector2(-200.0f, 10.0f));
        EXPECT_EQ(control->GetPosition(), c.position) << c.layout;
    }
    Control* moved = Make("Free");
    Drag(moved, Vector2(10.0f, 10.0f), Vector2(30.0f, 50.0f));
    EXPECT_EQ(moved->GetPosition(), Vector2(120.0f, 140.0f));
    // Button 1 must not start a drag, so the same move leaves the position alone.
    moved->OnMousePressed(Vector2(10.0f, 10.0f), 1);
    moved->OnMouseMoved(Vector2(30.0f, 50.0f));
    EXPECT_EQ(moved->GetPosition(), Vector2(120.0f, 140.0f));
}

TEST_F(LuaAugmentationTest, AConstrainedDragWithoutAParentKeepsToTheWindow)
{
    Control* control = Make("Free");
    // With no parent left to give the limit, the window's left edge yields the same -10.
    control->SetParent(nullptr, nullptr);
    Drag(control, Vector2(10.0f, 10.0f), Vector2(-200.0f, 10.0f));
    EXPECT_EQ(control->GetPosition(), Vector2(-10.0f, 100.0f));
}

TEST_F(LuaAugmentationTest, SaveRectWritesTheRectangleAndRestoresItInsideTheParent)
{
    // Creation alone writes the preference, as left, top, right, bottom: 10 + 100 = 110 and 20 +
    // 200 = 220.
    Make("Saved");
    EXPECT_EQ(preferences->values["PanelRect"].ToUTF8().GetData(), std::string("10 20 110 220"));

    struct Case
    {
        const char* layout;
        Vector2 position;
        Vector2 size;
    };
    // The stored rectangle is 200 by 200 at (700,500) and the parent ends at (800,600). Saved
    // takes that size and is pushed back to (600,400). SavedPlace keeps its layout size of 100 by
    // 200, so x = 700 still fits and just y moves, to 400.
    const Case cases[] = {{"Saved", Vector2(600.0f, 400.0f), Vector2(200.0f, 200.0f)},
                          {"SavedPlace", Vector2(700.0f, 400.0f), Vector2(100.0f, 200.0f)}};
    for (const Case& c : cases)
    {
        // Set anew for both cases, because making a control writes its adjusted rectangle back.
        preferences->values["PanelRect"] = String("700 500 900 700");
        Control* control = Make(c.layout, "restored");
        EXPECT_EQ(control->GetPosition(), c.position) << c.layout;
        EXPECT_EQ(control->GetSize(), c.size) << c.layout;
        Script("restored:Delete()");
    }
    // Left by SavedPlace: the position (700,400) plus its own size, so the right and bottom edges
    // are written even with saveSize off.
    EXPECT_EQ(preferences->values["PanelRect"].ToUTF8().GetData(), std::string("700 400 800 600"));
}

TEST_F(LuaAugmentationTest, APopupHidesWhenTheMouseLeavesUnlessAButtonIsHeldInside)
{
    Control* pop = Make("Pop", "pop");
    Make("Anchor", "anchor");
    EXPECT_FALSE(pop->IsVisible());
    Control* inner = ControlOf("pop.Inner");
    inner->SetInteractionFlags(Control::InteractionMouse);

    Script("pop.Popup:PopupChildAlign(root, anchor)");
    EXPECT_TRUE(pop->IsVisible());
    // The layout position is taken as an offset from the anchor: 200 + 100 and 150 + 100. Inner
    // then starts at (310,260), so the press at (320,270) lands inside it.
    EXPECT_EQ(pop->GetPosition(), Vector2(300.0f, 250.0f));

    window->OnMouseMove(Vector2(320.0f, 270.0f));
    window->OnMouseDown(Vector2(320.0f, 270.0f), 0);
    window->PumpMessages();
    // This point is far outside the popup, which must stay while the button pressed inside is
    // held. After the release it takes another move to hide it.
    window->OnMouseMove(Vector2(600.0f, 500.0f));
    EXPECT_TRUE(pop->IsVisible());
    window->OnMouseUp(Vector2(600.0f, 500.0f), 0);
    window->PumpMessages();
    window->OnMouseMove(Vector2(610.0f, 500.0f));
    EXPECT_FALSE(pop->IsVisible());
}

TEST_F(LuaAugmentationTest, APopupOutlivingItsControlLetsGoOfIt)
{
    Make("Pop", "pop");
    Make("Anchor", "anchor");
    // Clearing the entry in pop.destroy and keeping the table in a global lets the popup's table
    // outlive the control. The mouse move and the Layout call that follow must then cause no
    // report.
    Script("pop.Popup:PopupChildAlign(root, anchor)\n"
           "kept = pop.Popup; pop.destroy.Popup = nil; pop:Destroy(); pop = nil\n"
           "collectgarbage()");
    window->OnMouseMove(Vector2(600.0f, 500.0f));
    Script("kept:Layout('Pop')");
    EXPECT_EQ(LastReport(), "<none>");
}

TEST_F(LuaAugmentationTest, AStandardTooltipShowsTheLocalisedText)
{
    Control* control = Make("Tipped");
    auto* tooltip = Augmentation<StandardTextTooltipAugmentation>(control, "tooltip");
    ASSERT_NE(tooltip, nullptr);
    // The layout gives both text and locText, and locText wins. SetText later replaces the result
    // with plain text.
    EXPECT_EQ(tooltip->GetText().ToUTF8().GetData(), std::string("??TIP??"));
    Script("c.Tip:SetText('later')");
    EXPECT_EQ(tooltip->GetText().ToUTF8().GetData(), std::string("later"));
}

TEST_F(LuaAugmentationTest, CreateWantsAControlObject)
{
    Script("ok, message = pcall(DragAugmentation.Create, {}, {})");
    EXPECT_NE(GlobalText("message").find(std::string(typeid(Control).name()) + " expected"),
              std::string::npos)
        << GlobalText("message");
}

TEST_F(LuaAugmentationTest, AButtonSoundFollowsThePreferenceAndIsInertWithoutASound)
{
    const RefPointer<SimpleSound> sound = VARO::Make<SimpleSound>();
    // The sound has to be registered before the control is made, since the layout creates the
    // augmentation then.
    LuaButtonSoundAugmentation::RegisterLuaClass(state, sound.Get());
    preferences->values["PlaySound"] = String("yes");
    Control* control = Make("Clicking");
    auto* buttonSound = Augmentation<ButtonSoundAugmentation>(control, "buttonSound");
    ASSERT_NE(buttonSound, nullptr);
    EXPECT_TRUE(buttonSound->GetPlaySound());
    // The different spelling shows that preference names ignore case, and the existing
    // augmentation must pick up the change.
    preferences->SetPreference(String("PLAYSOUND"), String("no"));
    EXPECT_FALSE(buttonSound->GetPlaySound());

    LuaButtonSoundAugmentation::RegisterLuaClass(state, nullptr);
    Control* silent = Make("Clicking", "silent");
    RefPointer<ControlAugmentation> none;
    EXPECT_FALSE(silent->GetAugmentation(String("buttonSound"), none));
    EXPECT_EQ(LastReport(), "<none>");
}

TEST_F(LuaAugmentationTest, CursorNamesOfTheApplicationJoinTheTable)
{
    CursorNameTable::RegisterCursorName(100, String("magnet"));
    u32 id = 0;
    u32 pos = 0;
    // Matching ignores case and stops at the comma, leaving pos at 6, the length of the name. A
    // failed parse leaves pos untouched.
    EXPECT_TRUE(ParseCursorName(id, String("MAGNET,1"), pos));
    EXPECT_EQ(id, 100u);
    EXPECT_EQ(pos, 6u);
    EXPECT_EQ(CursorNameTable::IdToName(14).ToUTF8().GetData(), std::string("diagonalRightUpLeftDown"));
    pos = 0;
    EXPECT_FALSE(ParseCursorName(id, String("busyish"), pos));
    EXPECT_EQ(pos, 0u);
}

} // namespace
} // namespace VARO::LuaTest
