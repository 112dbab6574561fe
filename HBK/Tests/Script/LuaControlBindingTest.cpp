/*
 * Exercises the binding between a Lua table and its C++ control through layout attributes, script
 * calls and events. The fixture parses one XML text of layouts, a small script creates a control
 * under the global `root`, and the control's table stays in the global `c`. Attributes or further
 * layouts are then applied to that same table. Results are read back from the C++ control, from
 * the recording factories or from Lua globals. Each new control replaces `c`, so a test that needs
 * an earlier one keeps its pointer.
 */
#include "LuaControlTestSupport.h"

#include "UI/BufferedAbleRenderControl.h"
#include "UI/RenderControl.h"

#include <string>
#include <utility>
#include <vector>

namespace VARO::LuaTest {
namespace {

constexpr const char* kControlLayouts = R"xml(<Layouts>
  <Plain class="Control" size="100,50"/>
  <Holder class="Control" size="100,100" position="100,100">
    <Children><Child class="Control" size="20,20" position="10,10"/></Children>
  </Holder>
  <RightAnchored class="Control" size="100,50"><Anchors><hAnchor point="right"/></Anchors></RightAnchored>
  <BothEdges class="Control" size="100,50">
    <Anchors><hAnchorA point="left" offset="-10"/><hAnchorB point="right" offset="10"/></Anchors>
  </BothEdges>
  <SwitchOff><Anchors><hAnchorA/></Anchors></SwitchOff>
  <Sized class="Control" size="10,10" image="Graphics/b.png"/>
  <Unsized class="Control" image="Graphics/b.png"/>
  <Localised class="Control" image="Graphics/a.png"/>
  <LocalisedDeep class="Control" image="Graphics/Screen/c.png"/>
  <Part class="Control" image="Graphics/b.png" subPosSize="2,3,10,20"/>
  <Handlers class="Control">
    <OnMouseClicked>log[#log + 1] = x .. "," .. y .. "," .. button</OnMouseClicked>
    <OnUpdate>ticks = (ticks or 0) + 1</OnUpdate>
  </Handlers>
  <RgbFont rgb="300,20" fontName="Sans"/>
  <BothColours color="0,0,1,1" rgb="255,0,0" fontName="Sans"/>
  <KindFont typeFontName="toolTipsFont" height="11"/>
  <WrongCaseKind typeFontName="SystemFont"/>
</Layouts>)xml";

class LuaControlBindingTest : public LuaControlTest
{
protected:
    LuaControlBindingTest() : LuaControlTest(kControlLayouts) {}

    // A new control object "c" under root from the named layout.
    Control* MakeControl(const char* layout)
    {
        // The name lands in a single-quoted Lua literal, so it must hold no quote. A failing
        // script ends only the Script helper; the lookup below still runs.
        std::string text = "c = Control:New(root, 'c', '";
        text += layout;
        text += "')";
        Script(text.c_str());
        return ControlOf("c");
    }

    // Loads a node with the given attributes into the object "c".
    void LoadAttributes(const std::vector<std::pair<const char*, const char*>>& attributes)
    {
        const RefPointer<XMLDOMNode> node = Make<XMLDOMNode>(String("Extra"));
        for (const auto& [name, value] : attributes)
            node->SetAttribute(String(name), String(value));
        const LuaPlus::LuaObject table = state->GetGlobal("c");
        // A fatal assertion leaves only this helper, which has to return void for it; the calling
        // test goes on with the control unchanged.
        LuaLayout* binding = dynamic_cast<LuaLayout*>(GetBoundObject(table));
        ASSERT_NE(binding, nullptr);
        LuaLayout::ApplyLayout(*binding, table, *node, *layouts);
    }
};

TEST_F(LuaControlBindingTest, AnchorElementsSetTheEdgesTheyName)
{
    Control* right = MakeControl("RightAnchored");
    ASSERT_NE(right, nullptr);
    // Both fractions are 1, so the right end of the control meets the right end of its parent. The
    // far edge stays free and the width of 100 is kept: x = 800 - 100 = 700.
    const Control::AnchorEdge nearEdge = *right->GetAnchorEdge(0, true);
    EXPECT_EQ(nearEdge.ownFraction, 1.0f);
    EXPECT_EQ(nearEdge.dependentFraction, 1.0f);
    EXPECT_TRUE(nearEdge.relativeToParent);
    EXPECT_FALSE(right->GetAnchorEdge(0, false)->relativeToParent);
    EXPECT_EQ(right->GetPosition().x, 700.0f);

    Control* both = MakeControl("BothEdges");
    // Offsets are subtracted from the parent's edge: 0 - (-10) = 10 on the left, 800 - 10 = 790 on
    // the right. The width becomes 780, whatever size the layout gives.
    EXPECT_EQ(both->GetPosition().x, 10.0f);
    EXPECT_EQ(both->GetSize().x, 780.0f);

    // An anchor element without a point clears the edge it names, offset included.
    Script("c:Layout('SwitchOff')");
    const Control::AnchorEdge switchedOff = *both->GetAnchorEdge(0, true);
    EXPECT_FALSE(switchedOff.relativeToParent);
    EXPECT_EQ(switchedOff.dependent, nullptr);
    EXPECT_EQ(switchedOff.offset, 0.0f);
}

TEST_F(LuaControlBindingTest, CursorKeepsWhatItsFieldsDoNotName)
{
    struct Case
    {
        const char* value;
        u32 shape;
        bool flag;
        u32 expectedShape;
        bool expectedFlag;
    };
    // A `#`, a field left out or an unknown name keeps the old value: `#,0` on shape 5 with true
    // gives 5 with false. Shape names match regardless of case, so `busy` and `BUSY` both give 17.
    const Case cases[] = {
        {"grabbed", 1, true, 5, true},  {"busy,1", 1, false, 17, true}, {"#,0", 5, true, 5, false},
        {"nosuch,1", 3, true, 3, true}, {"BUSY", 1, false, 17, false},
    };
    Control* control = MakeControl("Plain");
    for (const Case& c : cases)
    {
        // One control serves all cases, so both fields are set anew or the previous result would
        // carry over.
        control->SetCursorShape(c.shape, c.flag);
        LoadAttributes({{"cursor", c.value}});
        EXPECT_EQ(control->GetCursorShape(), c.expectedShape) << c.value;
        EXPECT_EQ(control->GetCursorFlag(), c.expectedFlag) << c.value;
    }
}

// From the start colour (1, 0.5, 0, 1), an alpha of 0.5 alone also scales the colour parts, giving
// (0.5, 0.25, 0, 0.5). Three fields without an alpha change nothing.
TEST_F(LuaControlBindingTest, BlendColorChangesOnlyTheFieldsItGives)
{
    struct Case
    {
        const char* value;
        Color expected;
    };
    // Kept premultiplied.
    const Case cases[] = {
        {"#,#,#,0.5", Color(0.5f, 0.25f, 0.0f, 0.5f)},
        {"1,1,1", Color(1.0f, 0.5f, 0.0f, 1.0f)},
        {"0,#,1,1", Color(0.0f, 0.5f, 1.0f, 1.0f)},
    };
    auto* control = dynamic_cast<BufferedAbleRenderControl*>(MakeControl("Plain"));
    ASSERT_NE(control, nullptr);
    for (const Case& c : cases)
    {
        control->SetBlendColor(Color(1.0f, 0.5f, 0.0f, 1.0f));
        LoadAttributes({{"blendColor", c.value}});
        const Color& got = control->GetBlendColor();
        EXPECT_FLOAT_EQ(got.r, c.expected.r) << c.value;
        EXPECT_FLOAT_EQ(got.g, c.expected.g) << c.value;
        EXPECT_FLOAT_EQ(got.b, c.expected.b) << c.value;
        EXPECT_FLOAT_EQ(got.a, c.expected.a) << c.value;
    }
}

TEST_F(LuaControlBindingTest, ImagesSizeTheControlUnlessItsSizeIsGiven)
{
    // The texture factory makes nothing for a missing file, so the asset must exist first. Its
    // images are 64 x 32, which becomes the size of the unsized control.
    WriteAsset("Graphics/b.png");
    EXPECT_EQ(MakeControl("Unsized")->GetSize(), Vector2(64.0f, 32.0f));

    Control* sized = MakeControl("Sized");
    EXPECT_EQ(sized->GetSize(), Vector2(10.0f, 10.0f));
    Script("c:SetImage('Graphics/b.png')");
    EXPECT_EQ(sized->GetSize(), Vector2(10.0f, 10.0f));
    EXPECT_EQ(RenderControlOf("c")->GetImageRect(), Rect(0.0f, 0.0f, 64.0f, 32.0f));

    // The attribute gives a position and a size, the rectangle two corners: 2 + 10 = 12 and 3 + 20
    // = 23.
    MakeControl("Part");
    EXPECT_EQ(RenderControlOf("c")->GetImageRect(), Rect(2.0f, 3.0f, 12.0f, 23.0f));
}

TEST_F(LuaControlBindingTest, AnImageOfTheLanguageFolderWins)
{
    WriteAsset("Graphics/a.png");
    WriteAsset("de/Graphics/a.png");
    MakeControl("Localised");
    ASSERT_FALSE(Manager().textures->made.empty());
    EXPECT_NE(Manager().textures->made.back().find("/de/Graphics/a.png"), std::string::npos);

    std::filesystem::remove(assets.NativePath("de/Graphics/a.png"));
    MakeControl("Localised");
    EXPECT_EQ(Manager().textures->made.back().find("/de/"), std::string::npos);
    EXPECT_NE(RenderControlOf("c")->GetImageTexture(), nullptr);

    // A folder deeper down: the translation wins there too, and without one the shared image
    // is taken.
    for (const bool translated : {true, false})
    {
        WriteAsset("Graphics/Screen/c.png");
        if (translated)
            WriteAsset("de/Graphics/Screen/c.png");
        else
            std::filesystem::remove(assets.NativePath("de/Graphics/Screen/c.png"));
        MakeControl("LocalisedDeep");
        // `made` grows over the passes. After a failed load its last entry would still be the path
        // of an earlier one, and the check below would judge that.
        ASSERT_NE(RenderControlOf("c")->GetImageTexture(), nullptr) << translated;
        EXPECT_EQ(Manager().textures->made.back().find("/de/Graphics/Screen/c.png") != std::string::npos,
                  translated);
    }
}

TEST_F(LuaControlBindingTest, FontDescriptionsFromTheirLayouts)
{
    struct Case
    {
        const char* layout;
        bool made;
        Color color;
        u32 kind;
        u32 size;
    };
    // Parts of `rgb` are divided by 255 and limited to 1, and a missing part counts as full:
    // 300,20 becomes 1, 20/255, 1. `color` wins over `rgb`, and the size is 18 where no height is
    // given. Rows with `made` false expect no font, so their other fields go unread.
    const Case cases[] = {
        {"RgbFont", true, Color(1.0f, 20.0f / 255.0f, 1.0f, 1.0f), 0, 18},
        {"BothColours", true, Color(0.0f, 0.0f, 1.0f, 1.0f), 0, 18},
        {"KindFont", true, Color::White(), 9, 11},
        {"WrongCaseKind", false, Color::White(), 0, 0},
        {"NoSuchLayout", false, Color::White(), 0, 0},
    };
    for (const Case& c : cases)
    {
        RefPointer<Font> font;
        LuaLayout::ParseFontDescription(String(c.layout), *layouts, font, manager.Get());
        auto* recorded = dynamic_cast<RecordedFont*>(font.Get());
        ASSERT_EQ(recorded != nullptr, c.made) << c.layout;
        if (!recorded)
            continue;
        EXPECT_FLOAT_EQ(recorded->color.r, c.color.r) << c.layout;
        EXPECT_FLOAT_EQ(recorded->color.g, c.color.g) << c.layout;
        EXPECT_FLOAT_EQ(recorded->color.b, c.color.b) << c.layout;
        EXPECT_FLOAT_EQ(recorded->color.a, c.color.a) << c.layout;
        EXPECT_EQ(recorded->kind, c.kind) << c.layout;
        EXPECT_EQ(recorded->size, c.size) << c.layout;
    }
}

TEST_F(LuaControlBindingTest, EventsOfItsOwnControlAndTheManagersTicksReachTheTable)
{
    Script("log = {}");
    Control* control = MakeControl("Handlers");
    Control* other = manager->GetRootLayer();
    // The binding now observes the root layer too. A click there must still not run the handler,
    // so the log ends up with one entry.
    LuaControl::FindForControl(control)->ControlObserver::Connect(other);
    control->OnMouseClicked(Vector2(3.0f, 4.0f), 1);
    other->OnMouseClicked(Vector2(5.0f, 6.0f), 0);
    EXPECT_EQ(GlobalText("log_count"), "<nil>");
    Script("log_count = #log; first = log[1]");
    EXPECT_EQ(GlobalText("log_count"), "1");
    EXPECT_EQ(GlobalText("first"), "3,4,1");

    manager->Update();
    manager->Update();
    EXPECT_EQ(GlobalText("ticks"), "2");
    Script("c:DisconnectUpdateObserver()");
    manager->Update();
    EXPECT_EQ(GlobalText("ticks"), "2");
}

TEST_F(LuaControlBindingTest, CreateFailsAloudWhenTheControlCannotBeMade)
{
    const RefPointer<LuaControl> binding = Make<LuaControl>();
    LuaPlus::LuaObject table = NewLuaInstance(state, "Control");
    // Drops earlier trace text, so that the message found below comes from Create.
    ClearTrace();
    // A layer control refuses to be created as a child.
    EXPECT_FALSE(binding->Create(table, LuaPlus::LuaObject(), LuaPlus::LuaObject(), manager->GetCursorLayer(),
                                 LuaControl::CreateStyle, Rect(), 0, false));
    EXPECT_NE(TraceText().find("could not be created"), std::string::npos);
}

TEST_F(LuaControlBindingTest, FitToChildrenTakesTopLeftBottomRightMargins)
{
    struct Case
    {
        const char* arguments;
        const float* margins[4];
    };
    static const float zero = 0.0f;
    static const float five = 5.0f;
    static const float seven = 7.0f;
    // `true` and a missing later argument give a margin of 0, `false` gives null, and a numeric
    // string is converted: `true, '7', false, 5` becomes 0, 7, null, 5.
    const Case cases[] = {
        {"5", {&five, &zero, &zero, &zero}},
        {"false, false", {nullptr, nullptr, &zero, &zero}},
        {"true, '7', false, 5", {&zero, &seven, nullptr, &five}},
    };
    for (const Case& c : cases)
    {
        Control* holder = MakeControl("Holder");
        const std::string call = std::string("c:FitToChildren(") + c.arguments + ")";
        Script(call.c_str());
        const Rect fitted = holder->GetRect();

        Control* twin = MakeControl("Holder");
        twin->FitToChildrenWithMargins(c.margins[0], c.margins[1], c.margins[2], c.margins[3]);
        EXPECT_EQ(fitted, twin->GetRect()) << c.arguments;
        // Without this, two calls that both did nothing would pass, as each holder starts at this
        // rectangle.
        EXPECT_NE(fitted, Rect(100.0f, 100.0f, 200.0f, 200.0f)) << c.arguments;
    }
}

TEST_F(LuaControlBindingTest, MethodsCheckTheirSelf)
{
    Script("plain = Layout:New(); ok, message = pcall(Control.SetVisible, plain)");
    // The message carries the compiler's own name for the type, so the expected text is built from
    // typeid.
    EXPECT_NE(GlobalText("message").find(std::string(typeid(Control).name()) + " expected"),
              std::string::npos)
        << GlobalText("message");
    MakeControl("Plain");
    Script("c:SetVisible(false); visible = tostring(c:GetVisible())");
    EXPECT_EQ(GlobalText("visible"), "false");
}

} // namespace
} // namespace VARO::LuaTest
