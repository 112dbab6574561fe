/*
 * Checks that the hide tool hides bricks by selection, click, rubber band or a direct part list,
 * and that its unhide button brings them back. Hiding only flags a brick, so the model keeps its
 * contents and the tests compare Hidden with BricksInScene. Hiding and unhiding both go through
 * the undo stack, and the button's visibility follows the hidden bricks even when the tool is no
 * longer current. A second fixture swaps in a drawing control manager to check the button's
 * pictures.
 */
#include "KIVLib/Tools/HideTool.h"

#include "KIVLib/Tools/HideToolControl.h"
#include "KIVLib/Tools/UndoHideTool.h"
#include "LetteredBricksFixture.h"
#include "UI/RenderControlManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace VARO {
namespace {

using namespace Testing;

class HideToolTest : public LetteredBricksFixture
{
protected:
    HideToolTest() : LetteredBricksFixture("hidetool") {}

    RefPointer<HideTool> UseHide()
    {
        RefPointer<HideTool> tool = Use(new HideTool(clickStick.Get()));
        EXPECT_TRUE(tool->Initialize(manager->GetRender(), manager.Get()));
        return tool;
    }

    // The lettered bricks that are hidden, in letter order.
    std::string Hidden()
    {
        std::string text;
        for (const auto& [letter, brick] : bricks)
            if (brick->IsHidden())
                text += letter;
        return text;
    }
    u32 UndoSteps() const { return undo->GetUndoStack().GetSize(); }

    // Calls the button's handler directly at its centre, bypassing the manager's mouse handling,
    // so it works whether or not a tool is current.
    static void ClickButton(HideToolControl* button) { button->OnMouseClicked(button->GetSize() * 0.5f, 0); }
};

TEST_F(HideToolTest, MadeCurrentItHidesTheSelectedBricksAsOneStep)
{
    view->SetSelection(Parts("ACD"));
    UseHide();
    EXPECT_EQ(view->GetCursorShape(), HideTool::Cursor);
    EXPECT_EQ(Hidden(), "ACD");
    EXPECT_EQ(Selection(), "");
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(BricksInScene(), "ABCD") << "hidden bricks stay in the model";
    undo->Undo();
    EXPECT_EQ(Hidden(), "");
}

TEST_F(HideToolTest, UndoAndRedoOfAHidingAlternate)
{
    UseHide();
    Click('C');
    EXPECT_EQ(Hidden(), "C");
    ASSERT_EQ(UndoSteps(), 1u);
    // Several rounds are needed to show that redo restores the same single step. A redo that
    // recorded an extra one would push the count past 1, and a step that could be used only once
    // would fail on a later round.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        undo->Undo();
        EXPECT_EQ(Hidden(), "");
        EXPECT_FALSE(undo->CanUndo());
        undo->Redo();
        EXPECT_EQ(Hidden(), "C");
        EXPECT_FALSE(undo->CanRedo());
        EXPECT_EQ(UndoSteps(), 1u);
    }
}

TEST_F(HideToolTest, ARubberBandHidesEveryBrickInsideItAsOneStep)
{
    UseHide();
    BandOverEverything();
    EXPECT_EQ(Hidden(), "ABCD");
    EXPECT_EQ(UndoSteps(), 1u);
}

TEST_F(HideToolTest, DragsAndPressesOnEmptySpaceHideNothing)
{
    RefPointer<HideTool> tool = UseHide();
    // A drag that starts on a brick must neither hide it nor hand over to the click stick, which
    // is why the current tool is checked as well.
    DragFrom('A');
    EXPECT_EQ(manager->GetCurrentTool(), tool.Get()) << "nothing is picked up";
    ClickEmptySpace();
    EXPECT_EQ(Hidden(), "");
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_EQ(BricksInScene(), "ABCD");
}

TEST_F(HideToolTest, TheUnhideButtonShowsOnlyWhileSomethingIsHidden)
{
    RefPointer<HideTool> tool = UseHide();
    HideToolControl* button = tool->GetUnhideButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetParent(), view.Get());
    EXPECT_FALSE(button->IsVisible());
    // Without its pictures the button keeps their size, so that it can still be clicked.
    EXPECT_EQ(button->GetSize(), Vector2(HideToolControl::ImageWidth, HideToolControl::ImageHeight));
    EXPECT_EQ(button->GetStateDescription(ButtonControl::StateUp)->texture, nullptr);

    Click('C');
    Click('D');
    EXPECT_TRUE(button->IsVisible());

    // Once another tool is current the button still follows the hidden bricks.
    manager->SetCurrentTool(nullptr);
    // Each click was its own step, so the unhiding below must become the third.
    ASSERT_EQ(UndoSteps(), 2u);
    ClickButton(button);
    EXPECT_EQ(Hidden(), "") << "bricks hidden in earlier steps too";
    EXPECT_FALSE(button->IsVisible());
    EXPECT_EQ(UndoSteps(), 3u);

    // The steps unwind in reverse: the first undo takes back the unhiding and hides C and D again,
    // the second shows D, and the third shows C, after which the button has nothing left to offer.
    undo->Undo();
    EXPECT_EQ(Hidden(), "CD");
    EXPECT_TRUE(button->IsVisible());
    undo->Undo();
    EXPECT_EQ(Hidden(), "C");
    undo->Undo();
    EXPECT_FALSE(button->IsVisible());

    // Made once: the next attach keeps the same button.
    manager->SetCurrentTool(tool.Get());
    EXPECT_EQ(tool->GetUnhideButton(), button);
}

TEST_F(HideToolTest, PartsChosenOutsideTheViewAreHidden)
{
    RefPointer<HideTool> tool = UseHide();
    tool->ApplyToParts(Parts("BD"));
    EXPECT_EQ(Hidden(), "BD");
    // The count stays at the 1 left by the call above, so an empty list must return without
    // recording a step.
    tool->ApplyToParts(BasicArray<RefPointer<Part>>());
    EXPECT_EQ(UndoSteps(), 1u) << "no parts, no step";
}

// The same, with a control manager that draws, so that the button's pictures load.
class HideToolPicturesTest : public HideToolTest
{
protected:
    // Runs after the base constructors, so window and driver already exist, and before the test
    // framework calls SetUp, so the fixture's setup already sees this control manager.
    HideToolPicturesTest() { controls = new RenderControlManager(window.Get(), driver.render.Get()); }
};

TEST_F(HideToolPicturesTest, TheButtonTakesItsUpOverAndDownPicturesFromTheEditScreenSheet)
{
    // A stand-in for the sheet: the button only cuts its rectangles out of it.
    const std::string sheetFolder = shaders.assets + "/Graphics/EditScreen";
    // An output stream does not create missing folders, so this comes first. The sheet must also
    // be on disk before UseHide, which leads to the button loading its pictures.
    std::filesystem::create_directories(sheetFolder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(sheetFolder + "/UI02.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(kGridPicture), sizeof(kGridPicture));
    RefPointer<HideTool> tool = UseHide();
    HideToolControl* button = tool->GetUnhideButton();
    ASSERT_NE(button, nullptr);
    // Top edges of the three pictures in the sheet, indexed by button state. They are not evenly
    // spaced: with a height of 48 the first covers 2 to 50, the second 51 to 99 and the third 99
    // to 147, so they can't be computed from one step size.
    const float tops[] = {2.0f, 51.0f, 99.0f};
    for (int state = 0; state < 3; ++state)
    {
        SCOPED_TRACE(state);
        const ButtonControl::StateDescription* description = button->GetStateDescription(state);
        ASSERT_NE(description, nullptr);
        EXPECT_NE(description->texture, nullptr);
        EXPECT_EQ(description->imageRect, Rect(Vector2(2.0f, tops[state]), 72.0f, 48.0f));
    }
}

} // namespace
} // namespace VARO
