/*
 * Checks the script bindings of the two layout containers, the array and the matrix. Scripts
 * create them from XML layouts, whose Content elements become the controls that the container
 * arranges, while Children elements are merely its children. Positions, counts and modes are then
 * compared on the C++ side. Calls that should fail run under pcall, so their message can be
 * examined and the container checked for leftovers.
 */
#include "LuaControlTestSupport.h"

#include "UI/ArrayLayoutControl.h"
#include "UI/MatrixLayoutControl.h"

#include <string>

namespace VARO::LuaTest {
namespace {

constexpr const char* kLayoutContainerContainerLayouts = R"xml(<Layouts>
  <Row class="ArrayControl" autoSizeMode="off" spacing="4">
    <Content>
      <A class="Control" size="10,10"/>
      <B class="Control" size="20,10"/>
      <NotAControl class="Layout"/>
    </Content>
    <Children><Loose class="Control" size="5,5"/></Children>
  </Row>
  <Grid class="MatrixControl" autoSizeMode="none" matrixSize="30,20">
    <Content><A class="Control"/><B class="Control"/></Content>
  </Grid>
  <Wrong class="Control" columnMode="0" spacing="9"><Content><A class="Control"/></Content></Wrong>
</Layouts>)xml";

class LuaLayoutContainerTest : public LuaControlTest
{
protected:
    LuaLayoutContainerTest() : LuaControlTest(kLayoutContainerContainerLayouts) {}

    // The message of a failing call, or "<ok>".
    std::string ErrorOf(const char* call)
    {
        // pcall keeps the script itself from failing, so Script reports nothing to the test when
        // the call raises an error.
        std::string text = "ok, message = pcall(function() ";
        text += call;
        text += " end)";
        Script(text.c_str());
        return state->GetGlobal("ok").GetBoolean() ? std::string("<ok>") : GlobalText("message");
    }
};

TEST_F(LuaLayoutContainerTest, AutoSizeModesOfBothContainers)
{
    Script("row = ArrayControl:New(root, 'row', 'Row'); grid = MatrixControl:New(root, 'grid', 'Grid')");
    auto* array = dynamic_cast<ArrayLayoutControl*>(ControlOf("row"));
    auto* matrix = dynamic_cast<MatrixLayoutControl*>(ControlOf("grid"));
    ASSERT_NE(array, nullptr);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(array->GetAutoSizeMode(), ArrayLayoutControl::AutoSizeOff);
    EXPECT_EQ(matrix->GetAutoSizeMode(), MatrixLayoutControl::AutoSizeNone);

    // The array refuses a mode it does not know and keeps the old one. Without an argument it
    // takes the single mode.
    EXPECT_NE(ErrorOf("row:SetAutoSizeMode(3)").find("invalid auto size mode"), std::string::npos);
    EXPECT_EQ(array->GetAutoSizeMode(), ArrayLayoutControl::AutoSizeOff);
    EXPECT_EQ(ErrorOf("row:SetAutoSizeMode()"), "<ok>");
    EXPECT_EQ(array->GetAutoSizeMode(), ArrayLayoutControl::AutoSizeSingle);
    // The getter of the array answers scripts with a boolean, not with the number that was set.
    Script("row:SetAutoSizeMode(2); mode2 = tostring(row:GetAutoSizeMode())");
    EXPECT_EQ(GlobalText("mode2"), "true");

    struct Case
    {
        const char* call;
        u32 mode;
    };
    // The matrix raises no error: values outside its range, such as 7 and -1, become 0, and
    // fractions are cut off, so 2.9 gives 2.
    const Case cases[] = {{"grid:SetAutoSizeMode(7)", 0},
                          {"grid:SetAutoSizeMode(2.9)", 2},
                          {"grid:SetAutoSizeMode(-1)", 0},
                          {"grid:SetAutoSizeMode(3)", 3}};
    for (const Case& c : cases)
    {
        // Starts each case from a mode that none of them expects, so a call without effect cannot
        // pass.
        matrix->SetAutoSizeMode(1);
        EXPECT_EQ(ErrorOf(c.call), "<ok>") << c.call;
        EXPECT_EQ(matrix->GetAutoSizeMode(), c.mode) << c.call;
    }
}

TEST_F(LuaLayoutContainerTest, ContentIsLaidOutOnceHoweverOftenItLoads)
{
    // New already loads the layout and Layout loads it again, which must not add the content a
    // second time. The count of 2 in the row also shows that the Layout entry in its Content is
    // not arranged.
    Script("row = ArrayControl:New(root, 'row', 'Row'); row:Layout('Row')\n"
           "grid = MatrixControl:New(root, 'grid', 'Grid'); grid:Layout('Grid')\n"
           "rows = row:GetNumberOfControls(); cells = grid:GetNumberOfControls()");
    EXPECT_EQ(GlobalText("rows"), "2");
    EXPECT_EQ(GlobalText("cells"), "2");
    // Laid out side by side with the gap; the loose child is no part of it.
    EXPECT_EQ(ControlOf("row.B")->GetPosition().x, 14.0f);
    EXPECT_EQ(ControlOf("row.Loose")->GetParent(), ControlOf("row"));
    // The layout gives B no size, so it takes that of a matrix cell.
    EXPECT_EQ(ControlOf("grid.B")->GetSize(), Vector2(30.0f, 20.0f));
}

TEST_F(LuaLayoutContainerTest, InsertControlPlacesByIndexAndAppendsPastTheEnd)
{
    Script("row = ArrayControl:New(root, 'row', 'Row')\n"
           "first = Control:New(root, 'first'); last = Control:New(root, 'last')\n"
           "row:InsertControl(first, 0); row:InsertControl(last, 99)");
    auto* array = dynamic_cast<ArrayLayoutControl*>(ControlOf("row"));
    // Two controls from the layout and the two inserted ones. Index 0 puts `first` in front, and
    // 99 lies past the end, so `last` is appended. An index left out is an error, as checked
    // below.
    ASSERT_EQ(array->GetNumberOfControls(), 4u);
    EXPECT_EQ(array->GetControlsBegin()->Get(), ControlOf("first"));
    EXPECT_EQ((array->GetControlsEnd() - 1)->Get(), ControlOf("last"));
    EXPECT_NE(ErrorOf("row:InsertControl(first)").find("number expected"), std::string::npos);
}

TEST_F(LuaLayoutContainerTest, ABindingOnAnotherKindOfControlRaisesTheArgumentError)
{
    const RefPointer<Control> plain = Make<Control>(manager.Get());
    ASSERT_TRUE(plain->Create(manager->GetBackground(), nullptr, 7, Rect(), 0, false));
    const LuaPlus::LuaObject wrongArray = LuaArrayLayoutControl::CreateLuaObject(state, nullptr);
    EXPECT_TRUE(wrongArray.IsNil());

    // Ties an array binding to a control that is no array, which the script constructor would not
    // do. Loading a layout with array attributes and Content has to pass without an array, and
    // only a method call from Lua raises the error.
    const RefPointer<LuaArrayLayoutControl> binding = Make<LuaArrayLayoutControl>();
    LuaPlus::LuaObject table = NewLuaInstance(state, "ArrayControl");
    ASSERT_TRUE(LuaControl::BindToControl(binding.Get(), plain.Get(), table));
    // The script can reach the table only through a global.
    state->GetGlobals().SetObject("wrong", table);
    LuaLayout::ApplyLayout(*binding, table, *LuaLayout::FindLayoutNode(String("Wrong"), nullptr, *layouts),
                           *layouts);
    EXPECT_EQ(binding->GetArray(), nullptr);
    const std::string message = ErrorOf("wrong:GetSpacing()");
    EXPECT_NE(message.find(std::string(typeid(ArrayLayoutControl).name()) + " expected"), std::string::npos)
        << message;
}

} // namespace
} // namespace VARO::LuaTest
