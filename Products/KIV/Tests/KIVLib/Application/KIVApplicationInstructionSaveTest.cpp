#include "DocumentTestSupport.h"

#include "../Commands/ScriptedGuideGenerator.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/Commands/GenerateBuildingGuideCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace VARO {
namespace {

using namespace Testing;

// A save that wants a building instruction asks to generate one only when the model has none.
class KIVApplicationInstructionSaveTest : public DocumentFixture<>
{
protected:
    KIVApplicationInstructionSaveTest() : DocumentFixture("instructionsave") {}

    void SetUp() override
    {
        BI::RegisterWithBuildingView();
        DocumentFixture::SetUp();
    }
    void TearDown() override
    {
        DocumentFixture::TearDown();
        BuildingInstructionHolder::SetMaker(nullptr);
    }
};

TEST_F(KIVApplicationInstructionSaveTest, AModelWithAnInstructionSavesWithoutAskingForOne)
{
    PutBrick(3001, Translation(Vector3()));
    application->SetGenerateBIOnSave(true);
    struct Case
    {
        const char* name;
        bool withInstruction;
        bool saved;
    };
    for (const Case& c :
         {Case{"without an instruction", false, false}, Case{"with an instruction", true, true}})
    {
        BI* instruction = BI::From(view->GetBI());
        ASSERT_TRUE(instruction);
        RefPointer<BIStorage> storage = Make<BIStorage>();
        if (c.withInstruction)
            storage->GetEvents().Append(Make<BIStorage::Step>());
        instruction->SetStorage(storage);
        const std::string target =
            Native(std::string("models/") + (c.withInstruction ? "with" : "without") + ".qbzml");
        // Without a command to generate one, a save that must have an instruction stops.
        EXPECT_EQ(application->SaveModelForUpload(view.Get(), PathOf(target), String("cannot save %s"),
                                                  String("Warning"), false, nullptr),
                  c.saved)
            << c.name;
        EXPECT_EQ(std::filesystem::exists(target), c.saved) << c.name;
    }
}

TEST_F(KIVApplicationInstructionSaveTest, ASaveThatAsksForAnInstructionWritesOnlyWhenOneCame)
{
    PutBrick(3001, Translation(Vector3()));
    view->OnElementsChanged();
    application->SetGenerateBIOnSave(true);
    using Outcome = ScriptedGuideGenerator::Outcome;
    struct Case
    {
        const char* name;
        Outcome outcome;
        bool saved;
        size_t messages;
    };
    for (const Case& c : {Case{"cancelled", Outcome::Cancelled, false, 1}, Case{"failed", Outcome::Failed, false, 2},
                          Case{"generated", Outcome::Generated, true, 1}})
    {
        BI::From(view->GetBI())->Clear();
        application->messages.clear();
        const RefPointer<ScriptedGuideGenerator> generator = Make<ScriptedGuideGenerator>(view.Get(), c.outcome);
        const RefPointer<GenerateBuildingGuideCommand> command =
            Make<GenerateBuildingGuideCommand>(view.Get(), generator);
        application->SetCurrentModeCommand(command.Get());
        const std::string target = Native(std::string("models/") + c.name + ".qbzml");
        EXPECT_EQ(application->SaveModelForUpload(view.Get(), PathOf(target), String("cannot save %s"),
                                                  String("Warning"), false, nullptr),
                  c.saved)
            << c.name;
        EXPECT_EQ(std::filesystem::exists(target), c.saved) << c.name;
        EXPECT_EQ(generator->clears.size(), 1u) << c.name;
        // The question "NOBUILDINGGUIDE", and for a failure the generation's own alert.
        ASSERT_EQ(application->messages.size(), c.messages) << c.name;
        EXPECT_NE(application->messages[0].find("NOBUILDINGGUIDE"), std::string::npos) << c.name;
        application->SetCurrentModeCommand(nullptr);
        command->FinalRelease();
    }
}

} // namespace
} // namespace VARO
