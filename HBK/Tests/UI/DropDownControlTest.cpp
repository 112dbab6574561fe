/*
 * Checks the layout of a drop-down, how it opens and closes, which choices it reports, and that it
 * fails to build without its skin. The fixture makes a drop-down with plain 100 × 20 buttons as
 * items and connects a log of choices to it. Tests then click at the middle of its parts through
 * the window and compare the open state, the selected index and the log.
 */
#include "UI/DropDownControl.h"

#include "ControlKitTestSupport.h"
#include "UI/ButtonControl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// Writes down every choice it hears of.
class DropDownChoices : public DropDownControlObserver
{
public:
    // The item is kept as a plain pointer, good for comparing only while the drop-down still holds
    // its items.
    void OnDropDownItemSelected(Control* item, int index) override { choices.emplace_back(item, index); }

    std::vector<std::pair<Control*, int>> choices;
};

class DropDownControlTest : public ControlKitFixture
{
protected:
    // The drop-down's top-left corner in the window; the open list lies left and below.
    static constexpr float Left = 300.0f;
    // The list of nine items begins 83 pixels left of the drop-down, so a Left of 300 puts it at
    // 217, well inside the window.
    static constexpr float Top = 15.0f;

    RefPointer<DropDownControl> MakeDropDown(bool notifyReselection, u32 itemCount = 3)
    {
        RefPointer<DropDownControl> dropDown = Make<DropDownControl>(manager.Get(), notifyReselection);
        // EXPECT and not ASSERT, since GoogleTest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(dropDown->Create(Background(), nullptr, Vector2(Left, Top)));
        for (u32 index = 0; index < itemCount; ++index)
        {
            RefPointer<ButtonControl> item = Make<ButtonControl>(manager.Get());
            EXPECT_TRUE(
                item->Create(Background(), nullptr, 7, Rect(0, 0, 100, 20), Control::InteractionMouse, true));
            dropDown->AddItem(item.Get());
        }
        choices->Connect(dropDown.Get());
        return dropDown;
    }

    // A whole click. Messages are pumped between press and release, so the press has taken effect
    // before the release arrives.
    void Press(const Vector2& point)
    {
        window->OnMouseMove(point);
        window->OnMouseDown(point, 0);
        window->PumpMessages();
        window->OnMouseUp(point, 0);
        window->PumpMessages();
    }
    // The middle of a part of the drop-down, in window coordinates.
    static Vector2 Centre(const Control* control)
    {
        // Absolute, because the parts are nested and their own positions count from their parents.
        return control->GetAbsolutePosition() + control->GetSize() * 0.5f;
    }

    RefPointer<DropDownChoices> choices = Make<DropDownChoices>();
};

TEST_F(DropDownControlTest, ItemsFillColumnsOfEightUnderTheArrow)
{
    RefPointer<DropDownControl> dropDown = MakeDropDown(false, 9);
    EXPECT_EQ(dropDown->GetSize(), Vector2(141, 22));
    EXPECT_EQ(dropDown->GetField()->GetSize(), Vector2(125, 22));
    EXPECT_EQ(dropDown->GetButton()->GetRect(), Rect(125, 0, 141, 22));
    const BasicArray<RefPointer<Control>>& items = dropDown->GetItems();
    ASSERT_EQ(items.GetSize(), 9u);
    for (u32 index = 0; index < 8; ++index)
        EXPECT_EQ(items[index]->GetPosition(), Vector2(5, 5 + 20.0f * index)) << index;
    // The ninth item starts the second column, one item width to the right: 5 + 100.
    EXPECT_EQ(items[8]->GetPosition(), Vector2(105, 5));
    RenderControl* list = dropDown->GetList();
    // Two columns of 100 and eight rows of 20, with 17 pixels added each way.
    EXPECT_EQ(list->GetSize(), Vector2(217, 177));
    // Hanging from the arrow's bottom, its right edge 7 pixels inside the arrow's.
    EXPECT_EQ(list->GetRect(), Rect(141 - 7 - 217, 22, 141 - 7, 22 + 177));
    EXPECT_FALSE(dropDown->IsOpen());

    // Moved to another parent, the list keeps its place under the arrow.
    dropDown->SetListParent(Background());
    EXPECT_EQ(list->GetParent(), Background());
    EXPECT_EQ(list->GetAbsolutePosition(), Vector2(Left + 141 - 7 - 217, Top + 22));
}

TEST_F(DropDownControlTest, TheArrowOpensAndClosesAndOtherPressesClose)
{
    RefPointer<DropDownControl> dropDown = MakeDropDown(false, 9);
    // The list has to be a child of the background for the check of its last child below.
    dropDown->SetListParent(Background());
    const Vector2 arrow = Centre(dropDown->GetButton());
    Press(arrow);
    EXPECT_TRUE(dropDown->IsOpen());
    EXPECT_EQ(Background()->GetLastChild(), dropDown->GetList()) << "the open list is drawn on top";
    Press(arrow);
    EXPECT_FALSE(dropDown->IsOpen());

    // The field alone opens nothing, but closes an open list.
    Press(Centre(dropDown->GetField()));
    EXPECT_FALSE(dropDown->IsOpen());
    Press(arrow);
    Press(Centre(dropDown->GetField()));
    EXPECT_FALSE(dropDown->IsOpen());

    // The list's background between the items, and empty window space, close without a choice.
    Press(arrow);
    const Vector2 listCorner = dropDown->GetList()->GetAbsolutePosition();
    // Items begin 5 pixels in, so (2, 2) hits the list but no item.
    Press(listCorner + Vector2(2, 2));
    EXPECT_FALSE(dropDown->IsOpen());
    Press(arrow);
    Press(Vector2(20, 500));
    EXPECT_FALSE(dropDown->IsOpen());
    EXPECT_TRUE(choices->choices.empty());
    // -1 means that nothing has been chosen yet.
    EXPECT_EQ(dropDown->GetSelectedIndex(), -1);
}

TEST_F(DropDownControlTest, ChoosingTheCurrentItemNotifiesOnlyWithReselection)
{
    struct Case
    {
        bool notifyReselection;
        std::vector<int> heard;
    };
    // The clicks are 8, 8, 1 in both cases; without reselection the second 8 goes unreported.
    const Case cases[] = {{true, {8, 8, 1}}, {false, {8, 1}}};
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.notifyReselection);
        choices->choices.clear();
        RefPointer<DropDownControl> dropDown = MakeDropDown(testCase.notifyReselection, 9);
        dropDown->SetListParent(Background());
        for (int index : {8, 8, 1})
        {
            // Choosing an item closes the list, so it must be opened again for each click.
            Press(Centre(dropDown->GetButton()));
            ASSERT_TRUE(dropDown->IsOpen());
            Press(Centre(dropDown->GetItems()[static_cast<u32>(index)].Get()));
            EXPECT_FALSE(dropDown->IsOpen());
            EXPECT_EQ(dropDown->GetSelectedIndex(), index);
        }
        std::vector<int> heard;
        for (const auto& [item, index] : choices->choices)
        {
            EXPECT_EQ(item, dropDown->GetItems()[static_cast<u32>(index)].Get());
            heard.push_back(index);
        }
        EXPECT_EQ(heard, testCase.heard);
        // The log is shared by both cases, so it lets go of this drop-down before the next one is
        // made.
        choices->Disconnect(dropDown.Get());
    }
}

TEST_F(DropDownControlTest, WithoutItsSkinTheDropDownIsNotMade)
{
    // Set before Create, which is when the skin gets loaded. MakeDropDown is no use here, as it
    // expects Create to succeed.
    services.skinMissing = true;
    RefPointer<DropDownControl> dropDown = Make<DropDownControl>(manager.Get(), false);
    EXPECT_FALSE(dropDown->Create(Background(), nullptr, Vector2(15, 15)));
    EXPECT_EQ(dropDown->GetSize(), Vector2(0, 0));
    // Exactly one load: after the failure neither a retry nor another picture is asked for.
    EXPECT_EQ(services.loadedPaths, std::vector<std::string>{"Graphics/KIVgraphics01.png"});
}

} // namespace
