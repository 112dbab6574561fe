/*
 * Checks that a sliding hide augmentation, attached by a layout or by a script, can be found on
 * its control from native code. Found does the native lookup, while GetBoundObject reaches the
 * object behind a Lua table. Together they cover attaching, destroying, creating without a control
 * and a rejected control argument.
 */
#include "LuaControlTestSupport.h"

#include "Script/LuaSlidingHideAugmentation.h"
#include "UI/SlidingHideAugmentation.h"

#include <string>

namespace VARO::LuaTest {
namespace {

constexpr const char* kSlidingLayouts = R"xml(<Layouts>
  <Pane class="Control" size="50,50">
    <Augmentations><Slide class="SlidingHideAugmentation"/></Augmentations>
  </Pane>
  <Plain class="Control" size="50,50"/>
</Layouts>)xml";

class LuaSlidingHideAugmentationTest : public LuaControlTest
{
protected:
    LuaSlidingHideAugmentationTest() : LuaControlTest(kSlidingLayouts) {}

    // The augmentation native code finds on the control, or null.
    static SlidingHideAugmentation* Found(Control* control)
    {
        RefPointer<ControlAugmentation> augmentation;
        if (!control->GetAugmentation(String("SlidingHideAugmentation"), augmentation))
            return nullptr;
        // The local reference ends on return, so use the plain pointer only while the control
        // still holds the augmentation.
        return dynamic_cast<SlidingHideAugmentation*>(augmentation.Get());
    }
};

TEST_F(LuaSlidingHideAugmentationTest, ALayoutGivesTheControlTheAugmentationUntilItIsDestroyed)
{
    Script("pane = Control:New(root, 'pane', 'Pane')");
    Control* pane = ControlOf("pane");
    SlidingHideAugmentation* found = Found(pane);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetControl(), pane);
    Script("pane.Slide:Destroy()");
    // Looks the augmentation up again, because found must not be used after Destroy.
    EXPECT_EQ(Found(pane), nullptr);
}

TEST_F(LuaSlidingHideAugmentationTest, CreateTakesAnOptionalControl)
{
    // The last call passes an unbound table as the control; pcall catches the error so that the
    // script goes on and message keeps the text.
    Script("plain = Control:New(root, 'plain', 'Plain')\n"
           "made = SlidingHideAugmentation:New(plain, 'slide')\n"
           "alone = SlidingHideAugmentation:New()\n"
           "bad = {}\n"
           "ok, message = pcall(SlidingHideAugmentation.Create, bad, {})");
    EXPECT_NE(Found(ControlOf("plain")), nullptr);
    auto* alone = dynamic_cast<LuaSlidingHideAugmentation*>(GetBoundObject(state->GetGlobal("alone")));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->GetControl(), nullptr);
    // The type appears under its mangled name, as GCC and Clang give it: VARO has 4 letters and
    // Control 7.
    EXPECT_NE(GlobalText("message").find("N4VARO7ControlE expected, got unbound Lua object"),
              std::string::npos);
    auto* bad = dynamic_cast<LuaSlidingHideAugmentation*>(GetBoundObject(state->GetGlobal("bad")));
    ASSERT_NE(bad, nullptr) << "the table is bound before the control is checked";
    EXPECT_EQ(bad->GetControl(), nullptr);
}

} // namespace
} // namespace VARO::LuaTest
