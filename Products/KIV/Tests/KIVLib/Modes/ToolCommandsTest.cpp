/*
 * Tests the commands that choose tools, switch the brand and toggle the scene's collision test.
 * Commands are made through the fixture's own Make, which keeps them for an orderly release at the
 * end. The tool commands share one scene manager: a test changes the current tool there or
 * triggers a command, then checks that the tool each command would choose and its toggled state
 * have followed. The brand tests also need an application, which they start before making their
 * commands, since the brand is read at construction.
 */
#include "KIVLib/Modes/SelectActiveSelectionToolCommand.h"
#include "KIVLib/Modes/SelectNextSelectionToolCommand.h"
#include "KIVLib/Modes/SetBrandCommand.h"
#include "KIVLib/Modes/SetHalvardToolCommand.h"
#include "KIVLib/Modes/SetToolCommand.h"
#include "KIVLib/Modes/ToggleDoCanConnectPhysicsTestCommand.h"

#include "Connectivity/Scene.h"

#include "Base/CommandObserver.h"

#include "../Palettes/PaletteApplicationTestSupport.h"
#include "../Tools/ToolTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Counts what a command tells its observers.
class CommandChanges : public CommandObserver
{
public:
    // Both kinds of notification go into one counter and their values are ignored, so an expected
    // count of 1 also rules out an extra notification of the other kind.
    void OnCommandToggled(bool) override { ++changes; }
    void OnCommandEnabled(bool) override { ++changes; }
    int changes = 0;
};

// Six stand-in selection tools, a hinge tool and the two tools of the material command,
// on a scene manager that serves a building view; the default tool is the first
// selection tool.
class ToolCommandsTest : public ToolFixture
{
protected:
    ToolCommandsTest() : ToolFixture("toolcommands") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ToolFixture::SetUp());
        // The tools are told apart by their position in this array alone, which is what IndexOf
        // reports and the step table compares.
        for (int index = 0; index < 6; ++index)
            selectionTools.Append(
                VARO::Make<BrickConnectSceneControlTool>());
        manager->SetSceneControl(view.Get());
        // The default tool is where the manager ends up when the material command gives up a tool
        // that was current, so the brand test expects entry 0 there.
        manager->SetDefaultTool(selectionTools[0].Get());
    }

    void TearDown() override
    {
        // Commands get their final release while the manager, the tools and the application they
        // work with are still alive. Dropping the references and closing the application come
        // after that.
        for (const RefPointer<Command>& command : commands)
            command->FinalRelease();
        commands.clear();
        if (application)
        {
            application->ReleaseResources();
            application = nullptr;
        }
        ToolFixture::TearDown();
    }

    // Hides VARO::Make inside the fixture, which is why plain objects such as tools and observers
    // are made with the qualified name. A command made that way would miss the release in
    // TearDown.
    template <class CommandType, class... Args> RefPointer<CommandType> Make(Args&&... args)
    {
        RefPointer<CommandType> command = VARO::Make<CommandType>(std::forward<Args>(args)...);
        commands.push_back(RefPointer<Command>(command.Get()));
        return command;
    }

    // Gives 0 to 5 for the selection tools and -1 for a tool outside the array, such as the hinge
    // tool.
    int IndexOf(BrickConnectSceneControlTool* tool) const
    {
        const u32 found = selectionTools.Find(RefPointer<BrickConnectSceneControlTool>(tool));
        return found == BasicArray<RefPointer<BrickConnectSceneControlTool>>::npos ? -1
                                                                                   : static_cast<int>(found);
    }

    // Called just by the tests that depend on a brand; in the others the pointer stays null and
    // TearDown skips it.
    void StartApplication() { application = new PaletteTest::AnsweringApplication(); }

    BasicArray<RefPointer<BrickConnectSceneControlTool>> selectionTools;
    RefPointer<BrickConnectSceneControlTool> hingeTool = VARO::Make<BrickConnectSceneControlTool>();
    RefPointer<BrickConnectSceneControlTool> materialTool = VARO::Make<BrickConnectSceneControlTool>();
    RefPointer<BrickConnectSceneControlTool> paintBucketTool = VARO::Make<BrickConnectSceneControlTool>();
    RefPointer<PaletteTest::AnsweringApplication> application;
    std::vector<RefPointer<Command>> commands;
};

TEST_F(ToolCommandsTest, ASetToolCommandIsToggledWhileItsToolIsCurrent)
{
    RefPointer<SetToolCommand> hinge = Make<SetToolCommand>(manager.Get(), hingeTool.Get(), true);
    EXPECT_FALSE(hinge->GetToggled()) << "untoggled until the first change of tool";
    EXPECT_TRUE(hinge->GetToggleable());

    hinge->Do();
    EXPECT_EQ(manager->GetCurrentTool(), hingeTool.Get());
    EXPECT_TRUE(hinge->GetToggled());

    // Triggering it again changes nothing and tells nobody.
    RefPointer<CommandChanges> changes = VARO::Make<CommandChanges>();
    // The observer is connected after the first Do, so that change of tool is not in its count.
    changes->Connect(hinge.Get());
    hinge->Do();
    EXPECT_EQ(changes->changes, 0);
    EXPECT_TRUE(hinge->GetToggled());

    // Taking the tool away from outside, not through the command, must still untoggle it, with
    // exactly one notification.
    manager->SetCurrentTool(nullptr);
    EXPECT_FALSE(hinge->GetToggled());
    EXPECT_EQ(changes->changes, 1);
    changes->Disconnect();

    // The update works out the enabled state anew, so it overrides a value set by hand.
    hinge->SetEnable(false);
    hinge->UpdateCommandEnable();
    EXPECT_TRUE(hinge->GetEnable());
}

TEST_F(ToolCommandsTest, TheSelectionCommandsFollowTheSelectionToolUsedLast)
{
    RefPointer<SelectActiveSelectionToolCommand> active =
        Make<SelectActiveSelectionToolCommand>(manager.Get(), selectionTools);
    RefPointer<SelectNextSelectionToolCommand> next =
        Make<SelectNextSelectionToolCommand>(manager.Get(), selectionTools);
    EXPECT_EQ(IndexOf(active->GetTool()), 0);
    EXPECT_EQ(IndexOf(next->GetTool()), 0) << "both start at the first entry";

    // The numbers are expected positions after the step. The next entry is the one after the
    // active entry, wrapping round at six: active 2 gives next 3, and active 5 gives 6, which
    // wraps to 0.
    struct Step
    {
        const char* name;
        BrickConnectSceneControlTool* makeCurrent; // null: trigger "next"
        int current;                               // -1: the hinge tool
        int active;
        int next;
        bool activeToggled;
    };
    const std::vector<Step> steps = {
        {"the third tool", selectionTools[2].Get(), 2, 2, 3, true},
        {"next", nullptr, 3, 3, 4, true},
        {"next", nullptr, 4, 4, 5, true},
        {"next", nullptr, 5, 5, 0, true},
        {"next wraps to the first", nullptr, 0, 0, 1, true},
        {"the last tool", selectionTools[5].Get(), 5, 5, 0, true},
        {"another kind of tool", hingeTool.Get(), -1, 5, 0, false},
    };
    // The rows build on each other, because a "next" row starts from the tool the row before it
    // left current. They cannot be reordered or run alone.
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        if (step.makeCurrent)
            manager->SetCurrentTool(step.makeCurrent);
        else
            next->Do();
        EXPECT_EQ(IndexOf(manager->GetCurrentTool()), step.current);
        // In the hinge row the current position is -1, but the active command still remembers
        // entry 5 and next still offers 0; just the toggled state is lost.
        EXPECT_EQ(IndexOf(active->GetTool()), step.active);
        EXPECT_EQ(IndexOf(next->GetTool()), step.next);
        EXPECT_EQ(active->GetToggled(), step.activeToggled);
        EXPECT_FALSE(next->GetToggled()) << "the next tool is never the current one";
    }

    // Back from the hinge tool: the last selection tool, then the one after it.
    active->Do();
    EXPECT_EQ(IndexOf(manager->GetCurrentTool()), 5);
    EXPECT_TRUE(active->GetToggled());
    // With the hinge tool current, next counts from the selection tool used last: 5 is followed by
    // 0.
    manager->SetCurrentTool(hingeTool.Get());
    next->Do();
    EXPECT_EQ(IndexOf(manager->GetCurrentTool()), 0);
}

TEST_F(ToolCommandsTest, ASelectNextCommandOverOneToolIsToggledWhileItIsCurrent)
{
    // With a single entry the one after it is itself, so here the next tool can be the current one
    // and the command does toggle.
    BasicArray<RefPointer<BrickConnectSceneControlTool>> single{selectionTools[1]};
    RefPointer<SelectNextSelectionToolCommand> next =
        Make<SelectNextSelectionToolCommand>(manager.Get(), single);
    next->Do();
    EXPECT_EQ(manager->GetCurrentTool(), selectionTools[1].Get());
    EXPECT_TRUE(next->GetToggled());
}

TEST_F(ToolCommandsTest, TheMaterialCommandFollowsTheBrand)
{
    StartApplication();
    application->SetBrand(BrontelBrand);
    RefPointer<SetHalvardToolCommand> material =
        Make<SetHalvardToolCommand>(manager.Get(), materialTool.Get(), paintBucketTool.Get());
    EXPECT_EQ(material->GetTool(), paintBucketTool.Get()) << "the brand is read at construction";

    // The rule behind the rows: when a brand change gives the command another tool and the old one
    // was current, the default tool takes over. An unrelated current tool stays, as the hinge tool
    // does, and so does the material tool when the command's tool is unchanged.
    struct Step
    {
        const char* name;
        KIVBrands brand;
        BrickConnectSceneControlTool* currentBefore;
        BrickConnectSceneControlTool* expectedTool;
        BrickConnectSceneControlTool* currentAfter;
    };
    const std::vector<Step> steps = {
        {"leaving Brontel with the paint bucket current", KIVBrand, paintBucketTool.Get(), materialTool.Get(),
         selectionTools[0].Get()},
        {"to Brontel with the material tool current", BrontelBrand, materialTool.Get(), paintBucketTool.Get(),
         selectionTools[0].Get()},
        {"to Quorvik with another tool current", QuorvikBrand, hingeTool.Get(), materialTool.Get(),
         hingeTool.Get()},
        {"to KIV, the same tool", KIVBrand, materialTool.Get(), materialTool.Get(), materialTool.Get()},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // The current tool is set before the brand changes, because the command's reaction depends
        // on what is current at that moment. The brand itself carries over from row to row.
        manager->SetCurrentTool(step.currentBefore);
        application->SetBrand(step.brand);
        EXPECT_EQ(material->GetTool(), step.expectedTool);
        EXPECT_EQ(manager->GetCurrentTool(), step.currentAfter);
    }
    material->Do();
    EXPECT_EQ(manager->GetCurrentTool(), materialTool.Get());
    EXPECT_TRUE(material->GetToggled());
}

TEST_F(ToolCommandsTest, ABrandCommandIsDisabledWhileItsBrandIsCurrent)
{
    StartApplication();
    RefPointer<SetBrandCommand> kiv = Make<SetBrandCommand>(KIVBrand);
    RefPointer<SetBrandCommand> quorvik = Make<SetBrandCommand>(QuorvikBrand);
    RefPointer<SetBrandCommand> brontel = Make<SetBrandCommand>(BrontelBrand);
    EXPECT_FALSE(kiv->GetToggleable());
    // Writes the three enabled states as one string in the order KIV, Quorvik, Brontel, with a
    // dash for a disabled command. With Brontel current it reads "KQ-".
    auto enabled = [&] {
        return std::string(kiv->GetEnable() ? "K" : "-") + (quorvik->GetEnable() ? "Q" : "-") +
               (brontel->GetEnable() ? "B" : "-");
    };
    EXPECT_EQ(enabled(), "-QB") << "evaluated at construction";
    brontel->Do();
    EXPECT_EQ(application->GetBrand(), BrontelBrand);
    EXPECT_EQ(enabled(), "KQ-");
    quorvik->Do();
    EXPECT_EQ(enabled(), "K-B");
    // Quorvik is current here, so the update must enable the Brontel command again although it was
    // switched off by hand.
    brontel->SetEnable(false);
    brontel->UpdateCommandEnable();
    EXPECT_EQ(enabled(), "K-B");
}

TEST_F(ToolCommandsTest, ThePhysicsTestSwitchTurnsTheScenesCollisionTestOffThenOn)
{
    const RefPointer<ToggleDoCanConnectPhysicsTestCommand> toggle =
        Make<ToggleDoCanConnectPhysicsTestCommand>(view.Get());
    EXPECT_TRUE(view->GetScene()->collisionTestEnabled) << "nothing is pushed at construction";
    // The scene's flag starts out true, so the first Do has to turn it off; a first Do that merely
    // pushed true would go unnoticed without this check.
    toggle->Do();
    EXPECT_FALSE(view->GetScene()->collisionTestEnabled);
    toggle->Do();
    EXPECT_TRUE(view->GetScene()->collisionTestEnabled);
}

} // namespace
} // namespace VARO
