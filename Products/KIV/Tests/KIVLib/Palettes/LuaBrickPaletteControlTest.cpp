/*
 * Runs Lua snippets against the palette control and two augmentations and checks the native
 * objects behind them. SetUp creates a state, registers the script classes on it and publishes the
 * control in the KIV table, where the scripts look for it. Results come back in two ways: through
 * global variables read by Global and Number, or through Bound, which gets the native object
 * behind a script object. The state is destroyed in TearDown, so script objects can be used only
 * within the test body.
 */
#include "KIVLib/Palettes/LuaBrickPaletteControl.h"

#include "KIVLib/Widgets/LuaExtendedTextTooltipAugmentation.h"
#include "KIVLib/Widgets/LuaFrameAugmentation.h"
#include "PaletteControlTestSupport.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaControl.h"
#include "Script/LuaControlAugmentation.h"
#include "Script/LuaLayout.h"
#include "Script/LuaObject.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"
#include "Script/LuaTooltipAugmentation.h"
#include "UI/RenderControl.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

using namespace Testing;

// The palette's script classes on a state of their own, with KIV.brickPaletteControl
// published and a plain control "view" inside a frame control.
class LuaBrickPaletteControlTest : public PaletteControlFixture
{
protected:
    void SetUp() override
    {
        state = CreateLuaState();
        ASSERT_NE(state, nullptr);
        // The classes are registered before any object is made from them; NewLuaInstance later
        // finds the augmentation classes by name.
        LuaLayout::RegisterLuaClass(state, *layouts);
        LuaControl::RegisterLuaClass(state, manager.Get());
        LuaControlAugmentation::RegisterLuaClass(state);
        LuaTooltipAugmentation::RegisterLuaClass(state);
        LuaBrickPaletteControl::RegisterLuaClass(state);
        LuaExtendedTextTooltipAugmentation::RegisterLuaClass(state);
        LuaFrameAugmentation::RegisterLuaClass(state);
        // The table has to exist before the control is published, as the scripts reach it as
        // KIV.brickPaletteControl.
        state->GetGlobals().CreateTable("KIV");
        MakeControl(true);
        control->PublishToScripts(state);
        ASSERT_TRUE(frame->Create(Background(), nullptr, 7, Rect(0, 0, 100, 100), 0, true));
        // The view measures 50 by 40 inside its frame; the frame size expected in the SetFrame
        // test is worked out from these numbers.
        ASSERT_TRUE(view->Create(frame.Get(), nullptr, 7, Rect(0, 0, 50, 40), 0, true));
        state->GetGlobals().SetObject("view", LuaControl::CreateLuaObjectForControl(state, view.Get()));
    }

    void TearDown() override { LuaPlus::LuaState::Destroy(state); }

    bool Run(const char* text) { return LuaDoString(state, text); }

    // A global that is no string gives a fixed text instead of a null pointer, so a failed check
    // prints something readable.
    std::string Global(const char* name)
    {
        const LuaPlus::LuaObject value = state->GetGlobal(name);
        return value.IsString() ? value.GetString() : std::string("<not a string>");
    }

    // Reads through the plain C interface and pops the value again, which leaves the stack as it
    // was. A global that is not a number and cannot be converted reads as 0.
    double Number(const char* name)
    {
        lua_getglobal(state->GetCState(), name);
        const double number = lua_tonumber(state->GetCState(), -1);
        lua_pop(state->GetCState(), 1);
        return number;
    }

    // Gives null when the global is bound to an object of another type, so callers check the
    // result before they use it.
    template <class T> T* Bound(const char* name)
    {
        return dynamic_cast<T*>(GetBoundObject(state->GetGlobal(name)));
    }

    RefPointer<XMLDOM> layouts = Make<XMLDOM>();
    LuaPlus::LuaState* state = nullptr;
    RefPointer<Control> frame = Make<Control>(manager.Get());
    RefPointer<RenderControl> view = Make<RenderControl>(manager.Get());
};

TEST_F(LuaBrickPaletteControlTest, ThePaletteAnswersItsBagsAndTakesASearchText)
{
    ASSERT_TRUE(Run("before = KIV.brickPaletteControl:GetNumberOfBags()"));
    EXPECT_EQ(Number("before"), 0.0);
    control->SetBrickPalette(NineBricks().Get());
    // The sections are opened first, as the bricks found by the search text would otherwise stay
    // hidden behind their divider.
    control->ExpandAllMainGroups();
    ASSERT_TRUE(Run("after = KIV.brickPaletteControl:GetNumberOfBags()\n"
                    "KIV.brickPaletteControl:SetBrickFilterDescription('Slope')"));
    EXPECT_EQ(Number("after"), 1.0);
    EXPECT_EQ(Cells(), (std::vector<std::string>{"d7", "3040/26", "3040/21", "3040/23"}));
    ASSERT_TRUE(Run("KIV.brickPaletteControl:ClearFilter()"));
    // Clearing the filter from a script keeps the search text: the slope divider and its three
    // bricks are still the four cells.
    EXPECT_EQ(Cells().size(), 4u);

    // The method is called with an empty table in place of the palette. pcall catches the error,
    // whose message names the expected type in the compiler's encoded form, 19 being the length of
    // the class name.
    ASSERT_TRUE(Run("ok, message = pcall(KIV.brickPaletteControl.GetNumberOfBags, {})"));
    EXPECT_NE(Global("message").find("N4VARO19BrickPaletteControlE expected"), std::string::npos)
        << Global("message");
}

TEST_F(LuaBrickPaletteControlTest, SetFrameChangesOnlyTheSidesItIsGiven)
{
    state->GetGlobals().SetObject("frame", NewLuaInstance(state, "FrameAugmentation"));
    // The first call sets left, top, right and bottom. The second gives only the left width, so 6,
    // 7 and 8 have to survive it.
    ASSERT_TRUE(Run("frame:Create(view)\nframe:SetFrame(5, 6, 7, 8)\nframe:SetFrame(2)"));
    auto* native = Bound<LuaFrameAugmentation>("frame");
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetControl(), view.Get());
    EXPECT_EQ(native->GetFrameLeft(), 2.0f);
    EXPECT_EQ(native->GetFrameTop(), 6.0f);
    EXPECT_EQ(native->GetFrameRight(), 7.0f);
    EXPECT_EQ(native->GetFrameBottom(), 8.0f);
    // The frame control wraps the view with those widths.
    EXPECT_EQ(view->GetPosition(), Vector2(2, 6));
    // The view plus the widths on both sides: 50 + 2 + 7 = 59 wide and 40 + 6 + 8 = 54 high.
    EXPECT_EQ(frame->GetSize(), Vector2(59, 54));

    // One call has a wrong argument and the next a wrong object, and each must raise its own
    // message.
    ASSERT_TRUE(Run("ok, message = pcall(frame.SetFrame, frame, 'wide')"));
    EXPECT_NE(Global("message").find("number expected"), std::string::npos) << Global("message");
    ASSERT_TRUE(Run("ok, message = pcall(FrameAugmentation.SetFrame, {}, 1)"));
    EXPECT_NE(Global("message").find("N4VARO20LuaFrameAugmentationE expected"), std::string::npos)
        << Global("message");
}

TEST_F(LuaBrickPaletteControlTest, TheExtendedTooltipKeepsBothTexts)
{
    state->GetGlobals().SetObject("tip", NewLuaInstance(state, "ExtendedTextTooltipAugmentation"));
    // Setting a plain text fills the short and the extended text alike.
    ASSERT_TRUE(Run("tip:Create(view)\ntip:SetText('short')"));
    auto* binding = Bound<LuaExtendedTextTooltipAugmentation>("tip");
    ASSERT_NE(binding, nullptr);
    ExtendedTextTooltipAugmentation* native = binding->GetExtendedTooltip();
    EXPECT_EQ(native->GetControl(), view.Get());
    EXPECT_EQ(ToStd(native->GetShortText()), "short");
    EXPECT_EQ(ToStd(native->GetExtendedText()), "short");
    EXPECT_EQ(ToStd(native->GetText()), "short");

    // The extended text has a key of its own, made by adding "Extended" to the given one. A key
    // without a translation appears between question marks, which makes the key visible here.
    ASSERT_TRUE(Run("tip:SetLocText('NOSUCHKEY')"));
    EXPECT_EQ(ToStd(native->GetExtendedText()), "??NOSUCHKEYExtended??");

    // Without a control it decorates nothing.
    state->GetGlobals().SetObject("loose", NewLuaInstance(state, "ExtendedTextTooltipAugmentation"));
    // Creating with nil is allowed and must not raise an error; the native tooltip then simply has
    // no control.
    ASSERT_TRUE(Run("loose:Create(nil)"));
    EXPECT_EQ(Bound<LuaExtendedTextTooltipAugmentation>("loose")->GetExtendedTooltip()->GetControl(),
              nullptr);
}

} // namespace
} // namespace VARO
