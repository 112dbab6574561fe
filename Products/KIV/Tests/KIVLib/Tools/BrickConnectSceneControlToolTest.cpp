/*
 * Checks what a scene tool takes from its view while attached and gives back afterwards: a redraw
 * request, the cursor and a place among the view's control observers. Two tools share one view and
 * one manager, so switching between them shows that the old tool lets go as the new one takes
 * over. The redraw test runs one long sequence on the same tool, because a count that drifts shows
 * only after several changes of state.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"

#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

class ToolBaseTest : public ToolFixture
{
protected:
    ToolBaseTest() : ToolFixture("toolbase") {}

    void Focus(bool on) { ASSERT_TRUE(view->SetFocus(on)); }

    // Counts entries instead of testing for presence, so a tool registered twice is noticed. The
    // qualified call picks the observer list of Control itself.
    u32 ControlObserverEntries(BrickConnectSceneControlTool* observer) const
    {
        u32 count = 0;
        for (ControlObserver* entry : view->Control::GetObservers())
            count += entry == observer ? 1 : 0;
        return count;
    }

    RefPointer<BrickConnectSceneControlTool> tool = Make<BrickConnectSceneControlTool>(true);
    RefPointer<BrickConnectSceneControlTool> other = Make<BrickConnectSceneControlTool>(false);
};

// One step of a sequence and the view's redraw-request count after it.
struct RedrawStep
{
    const char* what;
    s32 count;
};

TEST_F(ToolBaseTest, TheRedrawRequestCountNeverDrifts)
{
    // The count is 1 only while the request is wanted, the tool is attached and the view has
    // focus, whichever comes last. For example, after the detach the view regains focus and the
    // count stays 0 until the attach makes it 1. Steps depend on the state left by those before
    // them, so their order matters.
    const std::vector<RedrawStep> steps = {
        {"want", 0},   {"attach", 0},      {"focus", 1},   {"attach again", 1}, {"unfocus", 0},
        {"focus", 1},  {"detach", 0},      {"unfocus", 0}, {"focus", 0},        {"attach", 1},
        {"unwant", 0}, {"want", 1},        {"unfocus", 0}, {"unwant", 0},       {"focus", 0},
        {"want", 1},   {"switch tool", 0}, {"attach", 1},  {"release", 0},
    };
    for (const RedrawStep& step : steps)
    {
        const std::string what = step.what;
        if (what == "want" || what == "unwant")
            tool->SetRedrawRequest(what == "want");
        else if (what == "attach")
            Attach(tool.Get());
        else if (what == "attach again")
            tool->OnConnect(view.Get());
        else if (what == "detach")
            manager->SetCurrentTool(nullptr);
        else if (what == "switch tool")
            manager->SetCurrentTool(other.Get());
        else if (what == "focus" || what == "unfocus")
            ASSERT_NO_FATAL_FAILURE(Focus(what == "focus"));
        else if (what == "release")
            tool->FinalRelease();
        EXPECT_EQ(view->GetRedrawRequestCount(), step.count) << "after " << what;
        // The tool's own flag must agree with the view's count, or a later release would be
        // skipped or done twice.
        EXPECT_EQ(tool->IsRedrawRequestHeld(), step.count == 1) << "after " << what;
        EXPECT_LE(ControlObserverEntries(tool.Get()), 1u) << "after " << what;
    }
}

TEST_F(ToolBaseTest, TheCursorIsShownOnAttachAndTheTemporaryOneGivesWay)
{
    tool->SetCursor(101);
    EXPECT_EQ(view->GetCursorShape(), 1u) << "no view yet: only stored";
    EXPECT_EQ(tool->GetSceneControl(), nullptr);

    Attach(tool.Get());
    EXPECT_EQ(view->GetCursorShape(), 101u);
    tool->SetTemporaryCursor(110);
    EXPECT_EQ(view->GetCursorShape(), 110u);
    // The temporary cursor changes only what the view shows; the tool's own 101 is kept for the
    // next attach.
    EXPECT_EQ(tool->GetCursor(), 101u);

    // Detached, the tool still answers with its view and still sets its cursor there.
    manager->SetCurrentTool(other.Get());
    EXPECT_EQ(tool->GetSceneControl(), view.Get());
    EXPECT_FALSE(tool->IsAttached());
    EXPECT_EQ(view->GetCursorShape(), 1u) << "the other tool's own";
    // Set while detached, 112 reaches the view but must not outlast the next attach, which shows
    // 101 again.
    tool->SetTemporaryCursor(112);
    EXPECT_EQ(view->GetCursorShape(), 112u);
    Attach(tool.Get());
    EXPECT_EQ(view->GetCursorShape(), 101u) << "the tool's own comes back";
}

TEST_F(ToolBaseTest, AnAttachedToolHearsTheViewAsAControlOnlyWhileAttached)
{
    Attach(tool.Get());
    EXPECT_EQ(ControlObserverEntries(tool.Get()), 1u);
    EXPECT_EQ(tool->GetRestoreTool(), tool.Get());
    manager->SetCurrentTool(other.Get());
    EXPECT_EQ(ControlObserverEntries(tool.Get()), 0u);
    EXPECT_EQ(ControlObserverEntries(other.Get()), 1u);
}

} // namespace
} // namespace VARO
