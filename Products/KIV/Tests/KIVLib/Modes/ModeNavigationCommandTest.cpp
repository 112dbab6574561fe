/*
 * Checks the commands that switch between modes, and the guide command, which also needs bricks in
 * the view. Do asks the current and the target mode for consent, leaves the one and enters the
 * other, and the modes log both events in a list shared with the fixture. The commands follow mode
 * changes, and the guide command also follows the model, so most checks read the enable state
 * without asking for an update.
 */
#include "KIVLib/Modes/BGModeCommand.h"
#include "KIVLib/Modes/ModeNavigationCommand.h"

#include "../BuildingView/SceneControlTestSupport.h"
#include "KIVLib/Modes/Mode.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// A mode that may refuse to be entered or left and logs what happens to it.
class GuardedMode : public Mode
{
public:
    GuardedMode(ControlManager* controlManager, Window* owner, std::vector<std::string>& target, std::string modeName)
        : Mode(controlManager, owner), lines(target), name(std::move(modeName))
    {
    }
    // The flags replace the base class's answers, so a test alone decides whether a switch may
    // take place.
    bool CanEnter() override { return mayEnter; }
    bool CanExit() override { return mayExit; }
    void Enter() override
    {
        lines.push_back("enter:" + name);
        Mode::Enter();
    }
    void Exit() override
    {
        lines.push_back("exit:" + name);
        Mode::Exit();
    }

    bool mayEnter = true;
    bool mayExit = true;
    // A reference to the fixture's list, which must outlive the modes; the fixture therefore
    // declares its lines before its modes.
    std::vector<std::string>& lines;
    std::string name;
};

class ModeNavigationCommandTest : public SceneControlFixture<>
{
protected:
    ModeNavigationCommandTest() : SceneControlFixture("modenavigation") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CreateScene());
        ProvideGridPicture();
        ASSERT_TRUE(controls->Initialize());
        CreateView();
        ASSERT_NO_FATAL_FAILURE(InitializeView());
        edit = MakeMode("edit");
        viewing = MakeMode("view");
        guide = MakeMode("guide");
    }

    // Commands go first because they observe the modes and the view. The current mode is then left
    // directly, whatever its mayExit says, before the modes and finally the scene are released.
    void TearDown() override
    {
        for (const RefPointer<Command>& command : commands)
            command->FinalRelease();
        commands.clear();
        if (Mode* current = Mode::GetCurrentMode())
            current->Exit();
        modes.clear();
        SceneControlFixture::TearDown();
    }

    GuardedMode* MakeMode(const char* name)
    {
        modes.push_back(Make<GuardedMode>(controls.Get(), window.Get(), lines, name));
        EXPECT_TRUE(modes.back()->Initialize(controls->GetBackground(), nullptr));
        return modes.back().Get();
    }

    // The list keeps the command alive until TearDown, so tests may hold the plain pointer. A null
    // target is accepted and gives a command that stays disabled.
    ModeNavigationCommand* Navigate(Mode* target)
    {
        commands.push_back(Make<ModeNavigationCommand>(target));
        return static_cast<ModeNavigationCommand*>(commands.back().Get());
    }

    BGModeCommand* NavigateToGuide()
    {
        commands.push_back(Make<BGModeCommand>(guide, view.Get()));
        return static_cast<BGModeCommand*>(commands.back().Get());
    }

    std::vector<std::string> lines;
    std::vector<RefPointer<GuardedMode>> modes;
    std::vector<RefPointer<Command>> commands;
    GuardedMode* edit = nullptr;
    GuardedMode* viewing = nullptr;
    GuardedMode* guide = nullptr;
};

TEST_F(ModeNavigationCommandTest, EnabledExactlyWhileTheTargetIsNotCurrent)
{
    edit->Enter();
    ModeNavigationCommand* toEdit = Navigate(edit);
    ModeNavigationCommand* toView = Navigate(viewing);
    ModeNavigationCommand* nowhere = Navigate(nullptr);
    EXPECT_FALSE(toEdit->GetEnable());
    EXPECT_TRUE(toView->GetEnable());
    EXPECT_FALSE(nowhere->GetEnable());

    lines.clear();
    toView->Do();
    EXPECT_EQ(lines, (std::vector<std::string>{"exit:edit", "enter:view"}));
    EXPECT_TRUE(viewing->IsCurrent());
    // Nothing asked this command to update: it noticed by itself that its target was left.
    EXPECT_TRUE(toEdit->GetEnable());
    EXPECT_FALSE(toView->GetEnable());

    for (ModeNavigationCommand* command : {toEdit, toView, nowhere})
    {
        // Every state is first set to the wrong value, so the checks below pass only if
        // UpdateCommandEnable works it out again, including for the command without a target.
        command->SetEnable(!command->GetEnable());
        command->UpdateCommandEnable();
    }
    EXPECT_TRUE(toEdit->GetEnable());
    EXPECT_FALSE(toView->GetEnable());
    EXPECT_FALSE(nowhere->GetEnable());
}

TEST_F(ModeNavigationCommandTest, DoLeavesAndEntersOnlyWhenBothModesAgree)
{
    // An empty list means that neither mode was touched. The third case matters most: the target's
    // refusal must be known before the current mode is left, or no mode would be current.
    struct Case
    {
        const char* name;
        bool editCurrent;
        bool editMayExit;
        bool viewMayEnter;
        std::vector<std::string> expected;
        bool viewCurrentAfter;
    };
    const Case cases[] = {
        {"both agree", true, true, true, {"exit:edit", "enter:view"}, true},
        {"current refuses to be left", true, false, true, {}, false},
        {"target refuses to be entered", true, true, false, {}, false},
        {"no mode current", false, true, true, {"enter:view"}, true},
    };
    for (const Case& c : cases)
    {
        // The modes are shared by all cases, and a refused switch leaves edit current. Exit is
        // called directly here, so it needs no consent.
        if (Mode* current = Mode::GetCurrentMode())
            current->Exit();
        if (c.editCurrent)
            edit->Enter();
        edit->mayExit = c.editMayExit;
        viewing->mayEnter = c.viewMayEnter;
        ModeNavigationCommand* toView = Navigate(viewing);
        lines.clear();
        toView->Do();
        EXPECT_EQ(lines, c.expected) << c.name;
        EXPECT_EQ(viewing->IsCurrent(), c.viewCurrentAfter) << c.name;
        EXPECT_EQ(toView->GetEnable(), !c.viewCurrentAfter) << c.name;
        edit->mayExit = true;
        viewing->mayEnter = true;
    }
}

// The command is disabled at this point, yet Do still runs: the enable state does not guard it.
TEST_F(ModeNavigationCommandTest, RunningTheCommandOfTheCurrentModeEntersItAgainAndStaysDisabled)
{
    viewing->Enter();
    ModeNavigationCommand* toView = Navigate(viewing);
    lines.clear();
    toView->Do();
    EXPECT_EQ(lines, (std::vector<std::string>{"exit:view", "enter:view"}));
    EXPECT_TRUE(viewing->IsCurrent());
    EXPECT_FALSE(toView->GetEnable());
}

TEST_F(ModeNavigationCommandTest, TheGuideCommandNeedsBricksInTheViewFromTheStart)
{
    edit->Enter();
    BGModeCommand* toGuide = NavigateToGuide();
    EXPECT_FALSE(toGuide->GetEnable()) << "an empty model has nothing to guide through";

    // Adding the brick is enough to enable the command, as it observes the view.
    RefPointer<Brick> brick = PutBrick(Brick2x4, Matrix3D());
    EXPECT_TRUE(toGuide->GetEnable()) << "the first brick enables it";

    scene->RemoveBricks(BasicArray<RefPointer<Brick>>{brick});
    EXPECT_FALSE(toGuide->GetEnable()) << "removing the last brick disables it";
}

TEST_F(ModeNavigationCommandTest, TheGuideCommandIsDisabledWhileTheGuideIsCurrentAndFollowsTheModelAfter)
{
    edit->Enter();
    RefPointer<Brick> brick = PutBrick(Brick2x4, Matrix3D());
    BGModeCommand* toGuide = NavigateToGuide();
    ModeNavigationCommand* toEdit = Navigate(edit);
    ASSERT_TRUE(toGuide->GetEnable());

    toGuide->Do();
    EXPECT_TRUE(guide->IsCurrent());
    EXPECT_FALSE(toGuide->GetEnable());
    // The model has bricks, but the current guide outweighs them, so a change of the model must
    // not enable the command.
    PutBrick(Brick2x4, Translation(Vector3(4.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(toGuide->GetEnable()) << "a model change while the guide is shown";

    // The array is taken before the removal, which changes the scene's own list. It holds both
    // bricks, so the model is empty when the guide is left.
    const BasicArray<RefPointer<Brick>> placed = scene->GetBricks();
    scene->RemoveBricks(placed);
    toEdit->Do();
    EXPECT_FALSE(toGuide->GetEnable()) << "leaving the guide with an empty model";
    PutBrick(Brick2x4, Matrix3D());
    EXPECT_TRUE(toGuide->GetEnable());
}

TEST_F(ModeNavigationCommandTest, AReleasedGuideCommandNoLongerObservesTheModeOrTheView)
{
    using ModeNotifier = NotifierT<Mode, ModeObserver>;
    BGModeCommand* toGuide = NavigateToGuide();
    // Counted with the command already registered, so one less after its release is exactly its
    // own entry. The qualified name selects the count of the mode's observers.
    const u32 modeObservers = guide->ModeNotifier::GetObserverCount();
    const u32 viewObservers = view->GetObserverCount();
    // The command stays in the list, so TearDown calls FinalRelease on it a second time.
    toGuide->FinalRelease();
    EXPECT_EQ(view->GetObserverCount(), viewObservers - 1);
    EXPECT_EQ(toGuide->GetSceneControl(), nullptr);
    EXPECT_EQ(toGuide->GetTargetMode(), nullptr);
    EXPECT_EQ(guide->ModeNotifier::GetObserverCount(), modeObservers - 1);
    // A brick enables a live guide command while the guide is not current, so staying disabled
    // shows that this one no longer reacts.
    PutBrick(Brick2x4, Matrix3D());
    EXPECT_FALSE(toGuide->GetEnable());
}

} // namespace
} // namespace VARO
