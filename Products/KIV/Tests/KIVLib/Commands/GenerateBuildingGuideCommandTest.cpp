// The generate-building-guide command over the document fixture's application, run through
// the application's own modal loop with a scripted generator.

#include "KIVLib/Commands/GenerateBuildingGuideCommand.h"

#include "../Application/DocumentTestSupport.h"
#include "ScriptedGuideGenerator.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using Outcome = ScriptedGuideGenerator::Outcome;

class GenerateBuildingGuideCommandTest : public DocumentFixture<>
{
protected:
    GenerateBuildingGuideCommandTest() : DocumentFixture("generateguide") {}

    void SetUp() override
    {
        // Registration comes before the base SetUp, so that it is in place when the fixture sets
        // up its document and view.
        BI::RegisterWithBuildingView();
        DocumentFixture::SetUp();
    }
    // The command goes before the generator and the view it was made with. The maker is static and
    // would reach into later tests, so it is reset once the document is down.
    void TearDown() override
    {
        if (command)
            command->FinalRelease();
        command = nullptr;
        generator = nullptr;
        DocumentFixture::TearDown();
        BuildingInstructionHolder::SetMaker(nullptr);
    }

    // The generator is kept as well, because the tests read from it how it was called. A command
    // from an earlier call must have had its FinalRelease, as the member is overwritten here.
    void MakeCommand(Outcome outcome)
    {
        generator = Make<ScriptedGuideGenerator>(view.Get(), outcome);
        command = Make<GenerateBuildingGuideCommand>(view.Get(), generator);
    }

    // The view is notified after the brick is placed, so the command's enable state can be checked
    // straight away.
    void AddBrick()
    {
        PutBrick(3001, Matrix3D());
        view->OnElementsChanged();
    }

    // Runs the command from inside the application's main loop, as a menu item would.
    void DoInMainLoop()
    {
        // The zero timer fires only once Run has started the event loop, so Do opens its modal
        // loop inside a running one. Quit is called after Do returns; without it Run would not
        // come back.
        QTimer::singleShot(0, [this] {
            command->Do();
            application->Quit(0);
        });
        application->Run();
    }

    BI* Guide() const { return BI::From(view->GetBI()); }

    RefPointer<ScriptedGuideGenerator> generator;
    RefPointer<GenerateBuildingGuideCommand> command;
};

TEST_F(GenerateBuildingGuideCommandTest, EachEndOfAGenerationThroughTheModalLoop)
{
    struct Case
    {
        const char* name;
        Outcome outcome;
        bool generated;
        std::vector<std::string> alerts;
    };
    const std::vector<Case> cases = {
        {"generated", Outcome::Generated, true, {}},
        {"failed", Outcome::Failed, false, {"??UNABLETOGENERATEBG?? / ??UNABLETOGENERATEBGTITLE??"}},
        {"cancelled", Outcome::Cancelled, false, {}},
    };
    AddBrick();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first case leaves a guide and the second an alert. Both are cleared each time, or
        // the failed case would still find an instruction and the cancelled case a message.
        Guide()->Clear();
        application->messages.clear();
        MakeCommand(c.outcome);
        ASSERT_TRUE(command->GetEnable());
        DoInMainLoop();
        EXPECT_EQ(generator->clears, std::vector<bool>{false}) << "the guide the model has is not cleared first";
        EXPECT_EQ(generator->modalUpdates, (std::vector<bool>{true, true, true})) << "updated inside the modal loop";
        EXPECT_EQ(command->WasGenerated(), c.generated);
        EXPECT_EQ(Guide()->HasInstruction(), c.generated);
        EXPECT_EQ(application->messages, c.alerts);
        EXPECT_TRUE(command->GetEnable()) << "also when the model now has a guide";
        EXPECT_FALSE(application->IsModal());
        // MakeCommand replaces the member in the next round and TearDown releases only the last
        // command, so each one is released here.
        command->FinalRelease();
        command = nullptr;
    }
}

TEST_F(GenerateBuildingGuideCommandTest, AnEmptySceneGeneratesNothing)
{
    AddBrick();
    MakeCommand(Outcome::Generated);
    command->Do();
    ASSERT_TRUE(command->WasGenerated());
    view->Clear();
    EXPECT_FALSE(command->GetEnable());
    // Calling Do directly gets past the disabled state, so the command itself has to refuse an
    // empty scene. It must also reset the success left by the first run, while the generator's
    // record stays at one call.
    command->Do();
    EXPECT_FALSE(command->WasGenerated()) << "also after an earlier run succeeded";
    EXPECT_EQ(generator->clears.size(), 1u) << "no second generation";
    EXPECT_TRUE(application->messages.empty());
    EXPECT_FALSE(command->GetEnable());
}

// Walks one command through the changes that matter: empty, brick added, guide set, guide cleared,
// emptied. The test sends no notification of its own after SetStorage or either Clear, so the
// command must pick those up by itself.
TEST_F(GenerateBuildingGuideCommandTest, EnabledWhileTheModelHasBricksAndNoGuide)
{
    MakeCommand(Outcome::Generated);
    EXPECT_FALSE(command->GetEnable()) << "an empty model";
    AddBrick();
    EXPECT_TRUE(command->GetEnable()) << "a brick added by hand";
    RefPointer<BIStorage> guide = Make<BIStorage>();
    guide->GetEvents().Append(Make<BIStorage::Step>());
    Guide()->SetStorage(guide);
    EXPECT_FALSE(command->GetEnable()) << "a model with a guide";
    Guide()->Clear();
    EXPECT_TRUE(command->GetEnable()) << "its guide cleared";
    view->Clear();
    EXPECT_FALSE(command->GetEnable()) << "the model emptied";
}

} // namespace
} // namespace VARO
