/*
 * Tests how an upload save and a model load behave around the building instruction kept with a
 * model. The save tests set or script an instruction, call SaveModelForUpload and check both its
 * result and whether the target file exists. The load tests write a small model as text, with one
 * instruction variant per case, open it through the application and check the bricks, the
 * instruction and the alerts. Both groups work on the fixture's shared application, view and
 * scene, so the loops reset whatever an earlier case could leave behind. The second fixture builds
 * on the first and adds a palette brick and the text builders.
 */
#include "DocumentTestSupport.h"

#include "../Commands/ScriptedGuideGenerator.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/Commands/GenerateBuildingGuideCommand.h"
#include "Support/StoredModelSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
        // Registration comes before the base set-up and is undone in the opposite order: TearDown
        // takes the document down first and only then clears the maker. The maker is static state,
        // so leaving it set would carry it over into later tests.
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
        // Fresh storage in both cases replaces what the view's instruction held before, so nothing
        // carries over from the previous case.
        RefPointer<BIStorage> storage = Make<BIStorage>();
        // A single empty step is enough for the model to count as having an instruction.
        if (c.withInstruction)
            storage->GetEvents().Append(Make<BIStorage::Step>());
        instruction->SetStorage(storage);
        // Each case writes to its own path, so a file left by one cannot satisfy or spoil the
        // existence check of the other.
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
        // Messages expected in total: cancelled gives 1 (the question), failed gives 2 (the
        // question and the alert), generated gives 1 (the question).
        size_t messages;
    };
    for (const Case& c : {Case{"cancelled", Outcome::Cancelled, false, 1}, Case{"failed", Outcome::Failed, false, 2},
                          Case{"generated", Outcome::Generated, true, 1}})
    {
        // Each case has to start without an instruction, since otherwise the save would have no
        // reason to ask.
        BI::From(view->GetBI())->Clear();
        application->messages.clear();
        // A new generator per case starts its record of clears at zero, so the check below for
        // exactly one clear holds for this save alone, whatever the outcome.
        const RefPointer<ScriptedGuideGenerator> generator = Make<ScriptedGuideGenerator>(view.Get(), c.outcome);
        const RefPointer<GenerateBuildingGuideCommand> command =
            Make<GenerateBuildingGuideCommand>(view.Get(), generator);
        // The command reaches the save through the application's current mode command, not as an
        // argument.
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
        // The application lets go of the command before its final release, so it is not left with
        // a released command as the current one.
        application->SetCurrentModeCommand(nullptr);
        command->FinalRelease();
    }
}

// A stored building instruction that cannot be used costs the instruction, never the model:
// the bricks open, the instruction is dropped with the alert that says so, and a new one is
// made when asked for.
class KIVApplicationGuideLoadTest : public KIVApplicationInstructionSaveTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the builder below needs its database.
        KIVApplicationInstructionSaveTest::SetUp();
        StoredModelBuilder builder(database.Get());
        const RefPointer<StorageScene2> offered = Make<StorageScene2>();
        builder.Add(*offered, 3001, Matrix3D());
        OfferInPalette(*offered);
    }

    // Three bricks apart from each other (parts 10, 11 and 12) and the instruction given.
    static std::string ModelWithInstruction(const std::string& instruction)
    {
        std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QBZML versionMajor=\"5\" versionMinor=\"0\">"
            "<Bricks>";
        for (int i = 0; i < 3; ++i)
        {
            const std::string n = std::to_string(i);
            // The index is the second digit of the part and bone ids. For i = 2 this gives brick
            // 2, part 12 and bone 22, with an identity rotation followed by the translation
            // 20,0,0.
            text += "<Brick refID=\"" + n + "\" designID=\"3001\"><Part refID=\"1" + n +
                    "\" designID=\"3001\" materials=\"21\"><Bone refID=\"2" + n +
                    "\" transformation=\"1,0,0,0,1,0,0,0,1," + std::to_string(10 * i) +
                    ",0,0\"/></Part></Brick>";
        }
        return text + "</Bricks><BuildingInstructions><BuildingInstruction name=\"Guide\">" + instruction +
               "</BuildingInstruction></BuildingInstructions></QBZML>\n";
    }

    // The same three bricks in the version 4 grammar; the instruction's parts are named by
    // "partRefID".
    static std::string Version4ModelWithInstruction(const std::string& instruction)
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QBZML versionMajor=\"4\" versionMinor=\"0\">"
                           "<Scene><Model><Group refID=\"0\">";
        for (int i = 0; i < 3; ++i)
        {
            // Here a part stands directly in the group, with materialID and tx in place of the
            // materials list and the bone's transformation. The ids stay 10, 11 and 12, so the
            // same instruction texts fit both grammars.
            text += "<Part refID=\"1" + std::to_string(i) + "\" designID=\"3001\" materialID=\"21\" tx=\"" +
                    std::to_string(10 * i) + "\"/>";
        }
        std::string version4 = instruction;
        const std::string newer = "partRef=";
        const std::string older = "partRefID=";
        // Turns partRef="10" into partRefID="10". The element name PartRef is left alone, because
        // the search is case-sensitive and includes the equals sign. Moving past each replacement
        // lets the search go on behind it.
        for (std::size_t at = version4.find(newer); at != std::string::npos; at = version4.find(newer, at))
        {
            version4.replace(at, newer.size(), older);
            at += older.size();
        }
        return text + "</Group></Model></Scene><BuildingInstructions><BuildingInstruction name=\"Guide\">" +
               version4 + "</BuildingInstruction></BuildingInstructions></QBZML>\n";
    }

    static std::string Step(const std::string& inside) { return "<Step>" + inside + "</Step>"; }
    // Part(0) to Part(2) name the model's parts 10 to 12; Part(7) names 17, which neither model
    // text contains.
    static std::string Part(int i) { return "<PartRef partRef=\"1" + std::to_string(i) + "\"/>"; }

    bool HasInstruction() const { return view->GetBI() && view->GetBI()->HasInstruction(); }

    struct InstructionCase
    {
        const char* name;
        std::string instruction;
        // Whether the instruction is still there after loading; the bricks are expected in either
        // case.
        bool kept;
    };

    // One usable instruction of the three parts, then one of each fault.
    static std::vector<InstructionCase> InstructionCases()
    {
        // The innermost content names each part once, so the 200 nested steps are the only fault
        // of this case.
        std::string deep = Part(0) + Part(1) + Part(2);
        for (int i = 0; i < 200; ++i)
            deep = Step(deep);
        // Each faulty text but the last still names all three parts, so it is not rejected merely
        // for leaving one out. The last names part 10 alone and omits 11 and 12.
        return {
            {"one part a step", Step(Part(0)) + Step(Part(1)) + Step(Part(2)), true},
            {"a reference to no part", Step(Part(0)) + Step(Part(1) + Part(7)) + Step(Part(2)), false},
            {"steps nested deeper than the reader goes", deep, false},
            {"a part in two steps", Step(Part(0)) + Step(Part(0) + Part(1)) + Step(Part(2)), false},
            {"a part twice in one step", Step(Part(0) + Part(0) + Part(1)) + Step(Part(2)), false},
            {"a part in a step and its substep", Step(Part(0) + Step(Part(0) + Part(1))) + Step(Part(2)), false},
            {"a part of three", Step(Part(0)), false},
        };
    }
};

TEST_F(KIVApplicationGuideLoadTest, AnInstructionThatCannotBeUsedIsDroppedAndTheModelOpens)
{
    for (const InstructionCase& c : InstructionCases())
    {
        SCOPED_TRACE(c.name);
        application->messages.clear();
        ASSERT_TRUE(application->NewDocument());
        const std::string file = Native("models/guide.qbzml");
        // The temporary stream closes at the end of the statement, so the text is completely
        // written before the load reads it. Truncating replaces the previous case's file of the
        // same name.
        std::ofstream(file, std::ios::trunc) << ModelWithInstruction(c.instruction);
        const Path path = PathOf(file);
        ASSERT_TRUE(application->LoadModelFile(&path));
        // The scene and messages are checked only after this wait, since LoadModelFile may return
        // before the load is complete.
        ASSERT_TRUE(WaitForLoad());

        EXPECT_EQ(scene->GetBricks().GetSize(), 3u);
        EXPECT_EQ(HasInstruction(), c.kept);
        EXPECT_EQ(DocumentName(), "guide.qbzml");
        if (c.kept)
        {
            EXPECT_TRUE(application->messages.empty());
            continue;
        }
        // This has to be an ASSERT, because the checks below index the first message.
        ASSERT_EQ(application->messages.size(), 1u) << "the instruction is reported once";
        // The test's texts leave these keys out, so the keys themselves show.
        EXPECT_NE(application->messages[0].find("BI_LOADFILEERROR"), std::string::npos)
            << application->messages[0];
        EXPECT_NE(application->messages[0].find(" / ??UNABLETOLOADFILE"), std::string::npos)
            << application->messages[0];
    }
}

// A model of the older version opens as a new untitled model; a fault of its stored
// instruction costs only the instruction there too.
TEST_F(KIVApplicationGuideLoadTest, AnOlderModelsInstructionThatCannotBeUsedIsDroppedAndTheModelOpens)
{
    for (const InstructionCase& c : InstructionCases())
    {
        SCOPED_TRACE(c.name);
        application->messages.clear();
        ASSERT_TRUE(application->NewDocument());
        const std::string file = Native("models/older.qbzml");
        std::ofstream(file, std::ios::trunc) << Version4ModelWithInstruction(c.instruction);
        const Path path = PathOf(file);
        ASSERT_TRUE(application->LoadModelFile(&path));
        ASSERT_TRUE(WaitForLoad());

        EXPECT_EQ(scene->GetBricks().GetSize(), 3u);
        EXPECT_EQ(HasInstruction(), c.kept);
        // Looks for the alert among all messages instead of counting them, so other messages from
        // opening an older model do not fail the test.
        const bool reported = std::any_of(application->messages.begin(), application->messages.end(),
                                           [](const std::string& message) {
                                               return message.find("BI_LOADFILEERROR") != std::string::npos;
                                           });
        // The alert must appear exactly when the instruction is dropped: a kept one must not raise
        // it, and a dropped one must not go unreported.
        EXPECT_EQ(reported, !c.kept);
        // The older model opens untitled and changed; the next case need not save it.
        view->SetModified(false);
    }
}

} // namespace
} // namespace VARO
