/*
 * Drives the selection tools that are built on a click stick over four lettered bricks and reads
 * the outcome back as a string of letters. The tests put a tool to use, initialize it, send it
 * clicks, drags, a band, parts or the Command key, and then compare the view's selection, its
 * cursor or the bricks left in the scene. The single tool is tried with Command up and down, while
 * the tools that widen a click by assembly, colour or shape share one table.
 */
#include "KIVLib/Tools/ConnectedSelectionTool.h"
#include "KIVLib/Tools/SameColorAndDesignSelectionTool.h"
#include "KIVLib/Tools/SameColorSelectionTool.h"
#include "KIVLib/Tools/SameShapeSelectionTool.h"
#include "KIVLib/Tools/SingleSelectionTool.h"
#include "LetteredBricksFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

class SelectionFamilyToolTest : public LetteredBricksFixture
{
protected:
    SelectionFamilyToolTest() : LetteredBricksFixture("selectionfamily") {}

    RefPointer<SingleSelectionTool> UseSingle()
    {
        RefPointer<SingleSelectionTool> tool = Use(new SingleSelectionTool(clickStick.Get()));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(tool->Initialize(manager->GetRender(), manager.Get()));
        return tool;
    }
};

TEST_F(SelectionFamilyToolTest, CommandTurnsSingleClicksIntoToggles)
{
    struct Step
    {
        char clicked;
        bool command;
        std::string selected;
    };
    // Seen from above, B covers A: clicks go to B, C and D.
    const std::vector<Step> steps = {
        {'B', false, "B"}, {'C', false, "C"}, {'B', true, "CB"}, {'B', true, "C"},
        {'D', true, "CD"}, {'B', false, "B"}, {'.', true, "B"},  {'.', false, ""},
    };
    UseSingle();
    // The steps build on one another, so their order counts. After C alone, B with Command gives
    // CB, the same click again takes B out and leaves C, and D makes it CD; a plain click on B
    // then drops both. Empty space clears the selection only without Command.
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(1, step.clicked) + (step.command ? " with Command" : ""));
        if (step.command)
            HoldCommand();
        if (step.clicked == '.')
            ClickEmptySpace();
        else
            Click(step.clicked);
        if (step.command)
            LetGoOfCommand();
        // Compared after Command is let go, so letting go must leave the selection as the click
        // made it.
        EXPECT_EQ(Selection(), step.selected);
    }
}

TEST_F(SelectionFamilyToolTest, TheCursorFollowsTheCommandKey)
{
    RefPointer<SingleSelectionTool> tool = UseSingle();
    EXPECT_EQ(view->GetCursorShape(), SingleSelectionTool::PointerCursor);
    HoldCommand();
    EXPECT_TRUE(tool->IsMultiSelectHeld());
    EXPECT_EQ(view->GetCursorShape(), SelectionTool::SelectMultipleCursor);
    LetGoOfCommand();
    EXPECT_FALSE(tool->IsMultiSelectHeld());
    EXPECT_EQ(view->GetCursorShape(), SingleSelectionTool::PointerCursor);

    // Made current while Command is down, it shows the multiple-selection cursor at once.
    manager->SetCurrentTool(nullptr);
    // No tool is current when the key goes down here, so the tool has to learn of Command when it
    // is made current.
    HoldCommand();
    manager->SetCurrentTool(tool.Get());
    EXPECT_TRUE(tool->IsMultiSelectHeld());
    EXPECT_EQ(view->GetCursorShape(), SelectionTool::SelectMultipleCursor);

    // Losing the focus forgets the key.
    view->SetFocus(false);
    EXPECT_FALSE(tool->IsMultiSelectHeld());
    EXPECT_EQ(view->GetCursorShape(), SingleSelectionTool::PointerCursor);
}

TEST_F(SelectionFamilyToolTest, PartsChosenOutsideReplaceTheSelectionOrJoinItWithCommand)
{
    RefPointer<SingleSelectionTool> tool = UseSingle();
    view->SetSelection(Parts("C"));
    tool->ApplyToParts(Parts("AB"));
    EXPECT_EQ(Selection(), "AB");
    HoldCommand();
    // B is selected already: joining neither doubles it nor takes it out as a click with Command
    // would, so AB and BD give ABD.
    tool->ApplyToParts(Parts("BD"));
    EXPECT_EQ(Selection(), "ABD");
}

TEST_F(SelectionFamilyToolTest, ARubberBandWithCommandTakesOutWhatWasSelected)
{
    UseSingle();
    view->SetSelection(Parts("AB"));
    HoldCommand();
    // The band toggles each part against the earlier selection: A and B were in and go out, C and
    // D were out and come in.
    BandOverEverything();
    std::string selected = Selection();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, "CD");
}

TEST_F(SelectionFamilyToolTest, FilteredToolsSelectByAssemblyColourAndShape)
{
    struct Case
    {
        const char* name;
        // A factory and not a finished tool, so a row's tool is made only when its turn comes.
        std::function<SelectionTool*()> make;
        u32 cursor;
        char clicked;
        std::string selected;
    };
    ClickStickTool* carrier = clickStick.Get();
    const std::vector<Case> cases = {
        {"connected", [carrier] { return new ConnectedSelectionTool(carrier); }, 103, 'B', "AB"},
        {"connected, alone", [carrier] { return new ConnectedSelectionTool(carrier); }, 103, 'C', "C"},
        {"same colour", [carrier] { return new SameColorSelectionTool(carrier); }, 104, 'B', "ABD"},
        {"same shape", [carrier] { return new SameShapeSelectionTool(carrier); }, 105, 'B', "ABC"},
        {"same shape, other colour", [carrier] { return new SameShapeSelectionTool(carrier); }, 105, 'C',
         "ABC"},
        {"same colour and shape", [carrier] { return new SameColorAndDesignSelectionTool(carrier); }, 106,
         'B', "AB"},
        {"same colour and shape, alone", [carrier] { return new SameColorAndDesignSelectionTool(carrier); },
         106, 'C', "C"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // D is selected before each click, so a result without it, such as AB, proves that the
        // click replaces the selection instead of adding to it.
        view->SetSelection(Parts("D"));
        RefPointer<SelectionTool> tool = Use(test.make());
        EXPECT_TRUE(tool->Initialize(manager->GetRender(), manager.Get()));
        EXPECT_EQ(view->GetCursorShape(), test.cursor);
        Click(test.clicked);
        EXPECT_EQ(Selection(), test.selected) << "whatever was selected before";
    }
}

TEST_F(SelectionFamilyToolTest, DraggingAnUnselectedPartPicksUpThatPartAlone)
{
    RefPointer<SelectionTool> tool = Use(new ConnectedSelectionTool(clickStick.Get()));
    ASSERT_TRUE(tool->Initialize(manager->GetRender(), manager.Get()));
    // C is selected and B is not, so the drag must leave C where it is. It must not spread to A
    // either, though a click on B with this tool selects AB.
    view->SetSelection(Parts("C"));
    DragFrom('B');
    EXPECT_EQ(manager->GetCurrentTool(), clickStick.Get());
    EXPECT_EQ(BricksInScene(), "ACD") << "only B is carried, not its assembly";
}

} // namespace
} // namespace VARO
