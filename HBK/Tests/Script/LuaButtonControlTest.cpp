/*
 * Builds buttons from XML layouts through Lua and checks them through the native ButtonControl:
 * the look of their states, their enabled flag and the effect of a click. A layout's command
 * attribute leads to a Lua global, such as ".first" to first, so the tests create that global
 * before they apply the layout. From then on the button's enabled flag tracks the command, and a
 * click with button 0 runs it.
 */
#include "LuaControlTestSupport.h"

#include "Base/Command.h"
#include "UI/ButtonControl.h"

#include <string>

namespace VARO::LuaTest {
namespace {

constexpr const char* kButtonLayouts = R"xml(<Layouts>
  <Texts class="ButtonControl" text="All" cursor="busy"><Over text="Hover"/><Disabled locText="GREY"/></Texts>
  <Localised class="ButtonControl" text="plain" locText="HELLO" cursor="#"/>
  <Runs class="ButtonControl" command=".first"/>
  <RunsOther class="ButtonControl" command=".second"/>
  <Native class="ButtonControl" command=".native"/>
  <Parted class="ButtonControl" image="Graphics/b.png"><Down subRect="1,2,3,4"/></Parted>
  <OnPlain class="Control" size="20,10" command=".first"><Up text="never"/></OnPlain>
</Layouts>)xml";

// A native command that counts its runs.
class ButtonTestCommand : public Command
{
public:
    // Starts disabled, so the adapter test can see the button switch on together with the command.
    ButtonTestCommand() : Command(false, false) {}
    void Do() override { ++runs; }
    int runs = 0;
};

class LuaButtonControlTest : public LuaControlTest
{
protected:
    LuaButtonControlTest() : LuaControlTest(kButtonLayouts) {}

    // Leaves the new button in the Lua global b, where later scripts reach it. The cast gives null
    // if the control is not a ButtonControl.
    ButtonControl* MakeButton(const char* layout)
    {
        std::string text = "b = ButtonControl:New(root, 'b', '";
        text += layout;
        text += "')";
        Script(text.c_str());
        return dynamic_cast<ButtonControl*>(ControlOf("b"));
    }

    static std::string StateText(ButtonControl* button, int index)
    {
        // The text is copied into the returned string before the temporary UTF-8 buffer goes away.
        return button->GetStateDescription(index)->text.ToUTF8().GetData();
    }
};

TEST_F(LuaButtonControlTest, StatesTakeTheElementsLookAndTheirOwn)
{
    struct Case
    {
        const char* layout;
        const char* texts[4];
        u32 cursor;
    };
    // Texts gives states 1 and 3 their own text, so states 0 and 2 fall back to "All". In
    // Localised the locText wins over the plain text. The cursor set on the element is expected in
    // all four states: 17 for "busy", 1 for "#".
    const Case cases[] = {
        {"Texts", {"All", "Hover", "All", "??GREY??"}, 17},
        {"Localised", {"??HELLO??", "??HELLO??", "??HELLO??", "??HELLO??"}, 1},
    };
    for (const Case& c : cases)
    {
        ButtonControl* button = MakeButton(c.layout);
        ASSERT_NE(button, nullptr) << c.layout;
        for (int index = 0; index < 4; ++index)
        {
            EXPECT_EQ(StateText(button, index), c.texts[index]) << c.layout << " state " << index;
            EXPECT_EQ(button->GetStateDescription(index)->cursorShape, c.cursor)
                << c.layout << " state " << index;
        }
        // The next row makes another control named b under the same root, so this one is deleted
        // first.
        Script("b:Delete()");
    }
}

TEST_F(LuaButtonControlTest, AStateWithOnlyARectangleKeepsItsTexture)
{
    WriteAsset("Graphics/b.png");
    ButtonControl* button = MakeButton("Parted");
    const ButtonControl::StateDescription& down = *button->GetStateDescription(ButtonControl::StateDown);
    const ButtonControl::StateDescription& up = *button->GetStateDescription(ButtonControl::StateUp);
    // Without this check the comparison below would also pass if both textures were null.
    ASSERT_NE(up.texture.Get(), nullptr);
    EXPECT_EQ(down.texture.Get(), up.texture.Get());
    EXPECT_EQ(down.imageRect, Rect(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(up.imageRect, Rect(0.0f, 0.0f, 64.0f, 32.0f));
}

TEST_F(LuaButtonControlTest, FollowsItsCommandAndMovesToANewOne)
{
    Script("first = Command:New(true); second = Command:New(false)");
    ButtonControl* button = MakeButton("Runs");
    EXPECT_TRUE(button->IsEnabled());
    Script("first:SetEnable(false)");
    EXPECT_FALSE(button->IsEnabled());
    Script("first:SetEnable(true)");
    EXPECT_TRUE(button->IsEnabled());

    Script("b:Layout('RunsOther')");
    EXPECT_FALSE(button->IsEnabled());
    // first is already enabled here, so it goes through false to make a real change back to true.
    // A button still listening to it would end up enabled, while second is still disabled.
    Script("first:SetEnable(false); first:SetEnable(true)");
    EXPECT_FALSE(button->IsEnabled());
    Script("second:SetEnable(true)");
    EXPECT_TRUE(button->IsEnabled());
}

TEST_F(LuaButtonControlTest, FollowsANativeCommandThroughItsAdapter)
{
    const RefPointer<ButtonTestCommand> command = Make<ButtonTestCommand>();
    // The adapter table lets the layout find a native command under a global name, just like one
    // made by a script.
    const LuaPlus::LuaObject adapter = LuaCommandAdapter::GetLuaObject(state, command.Get());
    state->GetGlobals().SetObject("native", adapter);
    ButtonControl* button = MakeButton("Native");
    EXPECT_FALSE(button->IsEnabled());
    command->SetEnable(true);
    EXPECT_TRUE(button->IsEnabled());
    button->OnMouseClicked(Vector2(1.0f, 1.0f), 0);
    EXPECT_EQ(command->runs, 1);
}

TEST_F(LuaButtonControlTest, OnlyThePrimaryButtonRunsTheCommand)
{
    Script("runs = 0; clicks = ''\n"
           "first = Command:New(true)\n"
           "function first:Do() runs = runs + 1 end");
    ButtonControl* button = MakeButton("Runs");
    Script("function b:OnMouseClicked(x, y, button) clicks = clicks .. button .. ';' end");
    button->OnMouseClicked(Vector2(1.0f, 1.0f), 0);
    button->OnMouseClicked(Vector2(1.0f, 1.0f), 1);
    button->OnMouseClicked(Vector2(1.0f, 1.0f), 2);
    // The script handler sees all three clicks, but the command runs for button 0 alone.
    EXPECT_EQ(GlobalText("runs"), "1");
    EXPECT_EQ(GlobalText("clicks"), "0;1;2;");
}

TEST_F(LuaButtonControlTest, ABindingOnAnotherKindOfControlReadsOnlyTheControlsLayout)
{
    Script("first = Command:New(true)");
    const RefPointer<RenderControl> plain = Make<RenderControl>(manager.Get());
    ASSERT_TRUE(plain->Create(manager->GetBackground(), nullptr, 7, Rect(), 0, false));
    const RefPointer<LuaButtonControl> binding = Make<LuaButtonControl>();
    LuaPlus::LuaObject table = NewLuaInstance(state, "ButtonControl");
    ASSERT_TRUE(LuaControl::BindToControl(binding.Get(), plain.Get(), table));
    // Disabled before the layout is applied: if the binding followed the command, the plain
    // control would be disabled too and the check below would fail.
    Script("first:SetEnable(false)");
    LuaLayout::ApplyLayout(*binding, table, *LuaLayout::FindLayoutNode(String("OnPlain"), nullptr, *layouts),
                           *layouts);
    EXPECT_EQ(binding->GetButton(), nullptr);
    EXPECT_EQ(plain->GetSize(), Vector2(20.0f, 10.0f));
    EXPECT_TRUE(plain->IsEnabled());
    // The command and the Up element are passed over silently, without a report.
    EXPECT_EQ(LastReport(), "<none>");
}

} // namespace
} // namespace VARO::LuaTest
