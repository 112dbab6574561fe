/*
 * Checks the two commands that fold and unfold all sections of the palette control. Each test
 * makes the control, gives it a palette and only then creates the commands, which take their
 * enabled state from it and follow its later changes. The states are compared as a pair, since
 * closing the last section or opening the first one flips both.
 */
#include "KIVLib/Commands/MaingroupsFoldingCommand.h"

#include "../Palettes/PaletteControlTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

using namespace Testing;

// The palette control with both commands attached, as the edit mode makes them.
class MaingroupsCommandsTest : public PaletteControlFixture
{
protected:
    void MakeCommands()
    {
        collapse = new CollapseMaingroupsCommand(control.Get());
        expand = new ExpandMaingroupsCommand(control.Get());
    }

    // Runs before the base fixture's members are destroyed, so the control still exists. Either
    // pointer may be null, when a test made no commands or dropped them itself.
    ~MaingroupsCommandsTest() override
    {
        for (Command* command : {static_cast<Command*>(collapse.Get()), static_cast<Command*>(expand.Get())})
            if (command)
                command->FinalRelease();
    }

    // "collapse/expand" enabled flags as 1 and 0.
    std::string Offered() const
    {
        // Converting a bool to a string gives 1 or 0, so "1/0" means that only collapse is
        // offered.
        return std::to_string(collapse->GetEnable()) + "/" + std::to_string(expand->GetEnable());
    }

    RefPointer<CollapseMaingroupsCommand> collapse;
    RefPointer<ExpandMaingroupsCommand> expand;
};

TEST_F(MaingroupsCommandsTest, ExpandIsOfferedOnlyWhileEverySectionIsClosed)
{
    MakeControl(true);
    ASSERT_TRUE(control->SetBrickPalette(NineBricks().Get()));
    // Opened before the commands exist, so the first check shows that they read the state when
    // created.
    control->GetDivider(7)->SetToggled(true);
    MakeCommands();
    EXPECT_EQ(Offered(), "1/0") << "one of three sections open";

    control->GetDivider(5)->SetToggled(true);
    EXPECT_EQ(Offered(), "1/0");
    control->GetDivider(5)->SetToggled(false);
    EXPECT_EQ(Offered(), "1/0") << "another section is still open";
    control->GetDivider(7)->SetToggled(false);
    EXPECT_EQ(Offered(), "0/1") << "the last open section closed";

    expand->Do();
    EXPECT_FALSE(control->AreAllMainGroupsCollapsed());
    EXPECT_EQ(Offered(), "1/0");
    collapse->Do();
    EXPECT_TRUE(control->AreAllMainGroupsCollapsed());
    EXPECT_EQ(Offered(), "0/1");
}

TEST_F(MaingroupsCommandsTest, APaletteWithoutSectionsCountsAsAllClosed)
{
    MakeControl(false);
    ASSERT_TRUE(control->SetBrickPalette(NineBricks().Get()));
    MakeCommands();
    EXPECT_EQ(Offered(), "0/1");

    // Expanding changes nothing, but the news of it enables collapse without asking.
    expand->Do();
    EXPECT_EQ(Offered(), "1/1");
    collapse->Do();
    EXPECT_EQ(Offered(), "0/1");
}

TEST_F(MaingroupsCommandsTest, ReleasedCommandsLeaveThePaletteAlone)
{
    MakeControl(true);
    ASSERT_TRUE(control->SetBrickPalette(NineBricks().Get()));
    MakeCommands();
    collapse->FinalRelease();
    expand->FinalRelease();
    // Every section is closed at this point, so a command that still worked would open them.
    expand->Do();
    EXPECT_TRUE(control->AreAllMainGroupsCollapsed());
    // One section is opened by hand to give the released collapse command something it could
    // close.
    control->GetDivider(9)->SetToggled(true);
    collapse->Do();
    EXPECT_FALSE(control->AreAllMainGroupsCollapsed());
    // Cleared so that the destructor does not release the commands a second time.
    collapse = nullptr;
    expand = nullptr;
}

} // namespace
} // namespace VARO
