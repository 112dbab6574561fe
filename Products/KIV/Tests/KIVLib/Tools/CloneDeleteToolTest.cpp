/*
 * Drives the clone and delete tools with simulated mouse input on four lettered bricks, and checks
 * the scene, the selection, the current tool and the undo stack. UseClone and UseDelete make a
 * tool current, and a test that needs a selection sets it beforehand because the tool consumes it
 * at that moment. Cloning hands control to the click stick, which carries the copies, while
 * deleting changes the scene directly and adds undo steps.
 */
#include "KIVLib/Tools/CloneTool.h"
#include "KIVLib/Tools/DeleteTool.h"
#include "LetteredBricksFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

using namespace Testing;

class CloneDeleteToolTest : public LetteredBricksFixture
{
protected:
    CloneDeleteToolTest() : LetteredBricksFixture("clonedelete") {}

    RefPointer<CloneTool> UseClone()
    {
        RefPointer<CloneTool> tool = Use(new CloneTool(clickStick.Get()));
        EXPECT_TRUE(tool->Initialize(manager->GetRender(), manager.Get()));
        return tool;
    }
    RefPointer<DeleteTool> UseDelete()
    {
        RefPointer<DeleteTool> tool = Use(new DeleteTool(clickStick.Get()));
        EXPECT_TRUE(tool->Initialize(manager->GetRender(), manager.Get()));
        return tool;
    }

    // Counts the click stick's own content scene, which is separate from the model: copies in hand
    // show up here and not in BricksInScene until they are placed.
    u32 CarriedBricks() const { return clickStick->GetContentScene()->GetBricks().GetSize(); }
    u32 UndoSteps() const { return undo->GetUndoStack().GetSize(); }
};

TEST_F(CloneDeleteToolTest, AClickPutsACopyInHandAndThePlacementReturnsToTheCloneTool)
{
    RefPointer<CloneTool> tool = UseClone();
    EXPECT_EQ(view->GetCursorShape(), CloneTool::Cursor);
    Click('C');
    ASSERT_EQ(manager->GetCurrentTool(), clickStick.Get());
    EXPECT_EQ(CarriedBricks(), 1u);
    EXPECT_EQ(BricksInScene(), "ABCD") << "the clicked brick stays where it was";
    EXPECT_EQ(clickStick->GetReturnTool(), tool.Get());

    // Placed on top of the stack, the copy joins the model and the clone tool is back.
    const Vector2 top = ScreenOf(BrickOf('B'));
    // The copy approaches from one unit off and then settles on the spot, and a tick runs before
    // the connection is checked. The press that follows is what inserts it, taking the scene from
    // 4 bricks to 5.
    MoveTo(top + Vector2(1.0f, 1.0f));
    MoveTo(top);
    Tick();
    ASSERT_TRUE(clickStick->IsConnected());
    Press(top);
    Release(top);
    EXPECT_EQ(scene->GetBricks().GetSize(), 5u);
    EXPECT_EQ(manager->GetCurrentTool(), tool.Get());
    EXPECT_EQ(UndoSteps(), 1u) << "the insertion alone";
    EXPECT_EQ(Selection(), "");
}

TEST_F(CloneDeleteToolTest, MadeCurrentWithASelectionItCopiesTheSelectionAtOnce)
{
    view->SetSelection(Parts("ACD"));
    // The returned tool is not kept, since by the time the helper returns the click stick is
    // already current.
    UseClone();
    EXPECT_EQ(manager->GetCurrentTool(), clickStick.Get());
    EXPECT_EQ(CarriedBricks(), 3u);
    EXPECT_EQ(Selection(), "");
    EXPECT_EQ(BricksInScene(), "ABCD");
}

TEST_F(CloneDeleteToolTest, ARubberBandCopiesThePartsInsideIt)
{
    UseClone();
    BandOverEverything();
    EXPECT_EQ(manager->GetCurrentTool(), clickStick.Get());
    EXPECT_EQ(CarriedBricks(), 4u);
}

TEST_F(CloneDeleteToolTest, DraggingAPartNeitherPicksUpNorOpensABand)
{
    // Both passes share one scene and one undo stack, so the delete pass relies on the clone pass
    // leaving ABCD and zero steps behind.
    for (bool cloning : {true, false})
    {
        SCOPED_TRACE(cloning ? "clone" : "delete");
        RefPointer<SelectionTool> tool = cloning ? RefPointer<SelectionTool>(UseClone().Get())
                                                 : RefPointer<SelectionTool>(UseDelete().Get());
        const Vector2 at = ScreenOf(BrickOf('A'));
        Press(at);
        MoveTo(at + Vector2(30.0f, 20.0f));
        // Checked while the button is still down, because a band would only be active during the
        // drag.
        EXPECT_FALSE(tool->IsRectangleActive());
        EXPECT_EQ(manager->GetCurrentTool(), tool.Get());
        EXPECT_EQ(BricksInScene(), "ABCD");
        Release(at + Vector2(30.0f, 20.0f));
        EXPECT_EQ(BricksInScene(), "ABCD");
        EXPECT_EQ(UndoSteps(), 0u);
    }
}

TEST_F(CloneDeleteToolTest, AClickDeletesABrickAndOneUndoBringsItBack)
{
    UseDelete();
    EXPECT_EQ(view->GetCursorShape(), DeleteTool::Cursor);
    Click('C');
    EXPECT_EQ(BricksInScene(), "ABD");
    EXPECT_EQ(UndoSteps(), 1u);
    undo->Undo();
    EXPECT_EQ(BricksInScene(), "ABCD");
}

TEST_F(CloneDeleteToolTest, ARubberBandDeletesEveryBrickInsideItAsOneStep)
{
    UseDelete();
    BandOverEverything();
    EXPECT_EQ(BricksInScene(), "");
    EXPECT_EQ(UndoSteps(), 1u);
    undo->Undo();
    EXPECT_EQ(BricksInScene(), "ABCD");
}

TEST_F(CloneDeleteToolTest, MadeCurrentWithASelectionItDeletesTheSelectionAtOnce)
{
    view->SetSelection(Parts("BC"));
    UseDelete();
    EXPECT_EQ(BricksInScene(), "AD");
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(Selection(), "");

    // Parts chosen outside the view go the same way.
    RefPointer<DeleteTool> tool(static_cast<DeleteTool*>(manager->GetCurrentTool()));
    // Only A and D are left after the first deletion, so this call empties the scene and adds a
    // second step to the stack.
    tool->ApplyToParts(Parts("AD"));
    EXPECT_EQ(BricksInScene(), "");
    EXPECT_EQ(UndoSteps(), 2u);
}

} // namespace
} // namespace VARO
