/*
 * Checks how a container reports its content to scripts. MakeContainer comes first: it creates the
 * Lua global c and gives it handlers that append each event to the global log. The tests then
 * change the content or turn the wheel, mostly through native calls, and TakeLog returns the
 * events in their order and empties the log. A check therefore covers just the steps since the
 * previous TakeLog.
 */
#include "LuaControlTestSupport.h"

#include "Script/LuaContainerControl.h"
#include "UI/ControlManager.h"

#include <string>

namespace VARO::LuaTest {
namespace {

constexpr const char* kContainerLayouts = R"xml(<Layouts>
  <Box class="ContainerControl" size="100,100"/>
  <Framed class="ContainerControl" size="100,100" contentRect="4,2,4,2" notifyMouseWheelInContentRect="true">
    <Content><Inner class="Control" size="30,40"/></Content>
  </Framed>
  <Wide class="Control" size="200,50"/>
  <Leaf class="Control" position="10,10" size="20,20"/>
</Layouts>)xml";

// Every event of the container "c" is written to "log".
constexpr const char* kLogEvents = R"lua(
log = ''
local function text(v) return v == nil and 'nil' or tostring(v) end
local function pair(name) return function(self, x, y) log = log .. name .. ' ' .. text(x) .. ' ' .. text(y) .. ';' end end
c.OnContentChanged = function() log = log .. 'changed;' end
c.OnContentPositionChanged = pair('position')
c.OnContentSizeChanged = pair('size')
c.OnContentScaleChanged = pair('scale')
c.OnSizeDifferenceChanged = pair('room')
c.OnContentMouseWheel = function(self, axis, delta, type) log = log .. 'wheel ' .. axis .. ' ' .. delta .. ' ' .. type .. ';' end
)lua";

class LuaContainerControlTest : public LuaControlTest
{
protected:
    LuaContainerControlTest() : LuaControlTest(kContainerLayouts) {}

    void MakeContainer(const char* layout)
    {
        Script((std::string("c = ContainerControl:New(root, 'c', '") + layout + "')").c_str());
        // The handlers are attached after the container exists, so events raised while its layout
        // was applied are not in the log.
        Script(kLogEvents);
        // Goes from the native control back to its Lua binding, which is the object that knows the
        // content and the content area.
        container = dynamic_cast<LuaContainerControl*>(LuaControl::FindForControl(ControlOf("c")).Get());
        ASSERT_NE(container, nullptr);
    }

    std::string TakeLog()
    {
        std::string text = GlobalText("log");
        Script("log = ''");
        return text;
    }

    LuaContainerControl* container = nullptr;
};

TEST_F(LuaContainerControlTest, ContentChangesReportOnlyTheCoordinatesThatChanged)
{
    MakeContainer("Box");
    Script("k = Control:New(root, 'k', 'Wide'); c:SetContent(k)");
    // room is the container's size minus the content's: 100 - 200 = -100 across and 100 - 50 = 50
    // down.
    EXPECT_EQ(TakeLog(), "changed;size 200 50;room -100 50;");
    Control* content = ControlOf("k");
    EXPECT_EQ(content->GetParent(), container->GetContentArea());

    Script("c:SetContent(k)");
    EXPECT_EQ(TakeLog(), "") << "the same content again";
    content->SetPosition(Vector2(0, -20));
    // A coordinate that did not change is passed as nil, so a handler has to check before it
    // calculates with it.
    EXPECT_EQ(TakeLog(), "position nil -20;");
    content->SetPosition(Vector2(0.000001f, -20));
    EXPECT_EQ(TakeLog(), "") << "a change below the tolerance";
    content->SetScale(Vector2(0.5f, 1));
    // Half of 200 is 100, which fills the container's width and leaves a room of 0. The height is
    // the same as before, hence nil.
    EXPECT_EQ(TakeLog(), "scale 0.5 nil;room 0 nil;");
    ControlOf("c")->SetSize(Vector2(100, 80));
    // 80 - 50 = 30. The content itself was not touched, so no content event comes with it.
    EXPECT_EQ(TakeLog(), "room nil 30;");
    content->SetSize(Vector2(10, 10));
    content->SetScale(Vector2(1.02f, 1));
    Script("x, y = c:GetContentExtent(); extent = x .. ' ' .. y; same = tostring(c:GetContent() == k)");
    // The extent is the scaled size rounded up to whole numbers: 10 * 1.02 = 10.2 becomes 11,
    // while 10 * 1 stays 10.
    EXPECT_EQ(GlobalText("extent"), "11 10");
    EXPECT_EQ(GlobalText("same"), "true");
}

TEST_F(LuaContainerControlTest, WithoutContentTheExtentIsEmpty)
{
    MakeContainer("Box");
    Script("x, y = c:GetContentExtent(); extent = x .. ' ' .. y; none = tostring(c:GetContent())");
    EXPECT_EQ(GlobalText("extent"), "0 0");
    EXPECT_EQ(GlobalText("none"), "nil");
    ControlOf("c")->SetSize(Vector2(50, 50));
    // Without content there is no difference in size to report, so resizing the container stays
    // silent.
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(LuaContainerControlTest, TheLayoutSetsTheContentAreaAndTheContent)
{
    MakeContainer("Framed");
    // contentRect gives margins, not corners: 4 and 2 from the left and top, and 100 - 4 = 96 and
    // 100 - 2 = 98 for the right and bottom edges.
    EXPECT_EQ(container->GetContentArea()->GetRect(), Rect(4, 2, 96, 98));
    ASSERT_NE(container->GetContent(), nullptr);
    EXPECT_EQ(container->GetContent()->GetSize(), Vector2(30, 40));
    Script("flags = tostring(c:GetNotifyMouseWheelInContentRect()) .. "
           "tostring(c:GetNotifyMouseWheelForContentChildren())");
    EXPECT_EQ(GlobalText("flags"), "truefalse");
    // The area has to be hittable to receive the wheel, and the notify flag in the layout takes
    // care of that.
    EXPECT_TRUE(container->GetContentArea()->IsHittable());
}

TEST_F(LuaContainerControlTest, WheelTurnsOverTheContentTheAreaAndTheContentsChildren)
{
    MakeContainer("Box");
    Script("k = Control:New(root, 'k', 'Wide'); c:SetContent(k)\n"
           "leaf = Control:New(k, 'leaf', 'Leaf')");
    // The leaf has to take part in hit testing, or the mouse move further down would not find it.
    ControlOf("leaf")->SetInteractionFlags(1);
    ControlOf("leaf")->SetHittable(true);
    // Throws away the events caused by setting the content.
    TakeLog();
    Control* content = ControlOf("k");
    Control* area = container->GetContentArea();

    content->OnMouseWheel(1, 2.0f);
    area->OnMouseWheel(1, 3.0f);
    // The last number tells where the wheel turned: 0 over the content, 1 over the free area, 2
    // over a child of the content.
    EXPECT_EQ(TakeLog(), "wheel 1 2 0;") << "the free area is silent unless asked";
    // Without an argument the setter switches the notification on.
    Script("c:SetNotifyMouseWheelInContentRect()");
    EXPECT_TRUE(area->IsHittable());
    area->OnMouseWheel(1, 3.0f);
    EXPECT_EQ(TakeLog(), "wheel 1 3 1;");

    // The wheel goes through the manager to the control under the mouse, so the mouse is first
    // moved to a point inside the 20 by 20 leaf.
    manager->OnMouseMove(ControlOf("leaf")->GetAbsolutePosition() + Vector2(5, 5));
    ASSERT_EQ(manager->GetMouseControl(), ControlOf("leaf"));
    manager->OnMouseWheel(0, 4.0f);
    EXPECT_EQ(TakeLog(), "") << "children of the content are silent unless asked";
    Script("c:SetNotifyMouseWheelForContentChildren(true)");
    manager->OnMouseWheel(0, 4.0f);
    EXPECT_EQ(TakeLog(), "wheel 0 4 2;");
    // Switching the flag off again must silence a child that was already reporting.
    Script("c:SetNotifyMouseWheelForContentChildren(false)");
    manager->OnMouseWheel(0, 4.0f);
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(LuaContainerControlTest, MethodsCheckTheirArguments)
{
    MakeContainer("Box");
    // root is bound to a control, but not to a container, so the type check must reject it as
    // self.
    Script("ok, message = pcall(ContainerControl.GetContent, root)");
    EXPECT_NE(GlobalText("message").find("N4VARO19LuaContainerControlE expected"), std::string::npos);
    // An empty table is bound to nothing, and the message says so instead of naming a type.
    Script("ok, message = pcall(c.SetContent, c, {})");
    EXPECT_NE(GlobalText("message").find("N4VARO7ControlE expected, got unbound Lua object"),
              std::string::npos);
}

} // namespace
} // namespace VARO::LuaTest
