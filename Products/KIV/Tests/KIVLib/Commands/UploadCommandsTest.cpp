// The upload command over the document fixture's application, with the web service's side
// and the upload dialog as a script.

#include "../Application/DocumentTestSupport.h"
#include "ScriptedGuideGenerator.h"
#include "KIVLib/Commands/GenerateBuildingGuideCommand.h"
#include "KIVLib/Commands/UploadModelCommand.h"
#include "KIVLib/Commands/UploadServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Answers each new-content check with `answer`, at once or when told; records the dialog.
class ScriptedUploadServices : public UploadServices
{
public:
    bool HasUploadAddress() override { return hasAddress; }
    bool GetGenerateGuideBeforeUpload() override { return generateGuide; }
    // Keeps a plain pointer and no ownership, so a listener has to be removed before it is
    // destroyed.
    void AddNewContentListener(UploadNewContentListener* listener) override { listeners.push_back(listener); }
    void RemoveNewContentListener(UploadNewContentListener* listener) override
    {
        std::erase(listeners, listener);
    }
    // Logs the check before any answer, so the events keep their true order. With answerAtOnce the
    // result arrives while the caller is still inside this call, as with a check that fails
    // immediately.
    void CheckForNewContent(const Version&) override
    {
        events.push_back("check");
        if (answerAtOnce)
            Answer(answer);
    }
    void ShowWaitingDialog(BrickConnectSceneControl*) override { events.push_back("waiting"); }
    void CloseDialog(BrickConnectSceneControl*) override { events.push_back("close"); }
    void ShowUploadDialog(BrickConnectSceneControl*) override { events.push_back("upload"); }

    void Answer(int result)
    {
        // Walks over a copy, because a listener may add or remove itself while it is being told,
        // which would invalidate a loop over the list itself.
        for (UploadNewContentListener* listener : std::vector<UploadNewContentListener*>(listeners))
            listener->OnNewContentResult(result);
    }

    bool hasAddress = true;
    bool generateGuide = false;
    // When false, the test calls Answer itself and can look at the pending command in between.
    bool answerAtOnce = false;
    int answer = 0;
    std::vector<UploadNewContentListener*> listeners;
    std::vector<std::string> events;
};

class UploadCommandsTest : public DocumentFixture<>
{
protected:
    UploadCommandsTest() : DocumentFixture("uploadcommands") {}

    void SetUp() override
    {
        // The save before an upload may ask for a building guide.
        BI::RegisterWithBuildingView();
        DocumentFixture::SetUp();
        services = Make<ScriptedUploadServices>();
        UploadServices::Install(services.Get());
        application->SetOnline(true);
    }

    // The command is released first, while the services are still installed. It is null when a
    // test never made one or has released it already. The maker is set through a static call and
    // would otherwise stay in place for the tests that follow.
    void TearDown() override
    {
        if (command)
            command->FinalRelease();
        command = nullptr;
        UploadServices::Install(nullptr);
        DocumentFixture::TearDown();
        BuildingInstructionHolder::SetMaker(nullptr);
    }

    // A command over a saved one-brick model.
    void MakeSavedModel()
    {
        BuildOneBrickModel();
        view->OnElementsChanged();
        // After this save the model is unmodified, so an upload starts without the save question.
        // A failing ASSERT only leaves this helper, which is why the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(application->SaveModelToPath(PathOf(Native("models/upload.qbz")), KIVApplication::kNoFormatChosen));
        ASSERT_FALSE(view->IsModified());
        ASSERT_EQ(DocumentName(), "upload.qbz");
        command = Make<UploadModelCommand>(view.Get(), nullptr);
    }

    RefPointer<ScriptedUploadServices> services;
    RefPointer<UploadModelCommand> command;
};

// Takes away one condition at a time and restores it, so each refusal has a single cause: bricks,
// connection or address.
TEST_F(UploadCommandsTest, EnabledOnlyOnlineWithAnAddressAndBricks)
{
    command = Make<UploadModelCommand>(view.Get(), nullptr);
    EXPECT_FALSE(command->GetEnable()) << "an empty view";
    PutBrick(3001, Matrix3D());
    view->OnElementsChanged();
    EXPECT_TRUE(command->GetEnable());
    application->SetOnline(false);
    EXPECT_FALSE(command->GetEnable()) << "offline";
    application->SetOnline(true);
    EXPECT_TRUE(command->GetEnable());
    // A plain field that tells nobody; the change of brand after it gives the command a reason to
    // ask for the address again.
    services->hasAddress = false;
    application->SetBrand(BrontelBrand);
    EXPECT_FALSE(command->GetEnable()) << "a brand without upload address";
    services->hasAddress = true;
    application->SetBrand(KIVBrand);
    EXPECT_TRUE(command->GetEnable());
    view->Clear();
    view->OnElementsChanged();
    EXPECT_FALSE(command->GetEnable());
}

// Sends the answers 0 to 4 through one and the same command, which also shows that each answer
// leaves it ready for the next run. The waiting dialog is closed whatever the answer; after that,
// 0 goes on to the upload dialog and the others end in one message each.
TEST_F(UploadCommandsTest, OnlyAnAnswerOfNothingNewerShowsTheUploadDialog)
{
    struct Case
    {
        int result;
        const char* warning;
    };
    ASSERT_NO_FATAL_FAILURE(MakeSavedModel());
    for (const Case& c : {Case{0, nullptr}, Case{1, "NEWAPPLICATION"}, Case{2, "NEWPALETTES"}, Case{3, "NEWBRICKS"},
                          Case{4, "NEWCONTENTCHECKERROR"}})
    {
        SCOPED_TRACE(c.result);
        services->events.clear();
        application->messages.clear();
        command->Do();
        EXPECT_TRUE(command->IsPending());
        services->Answer(c.result);
        EXPECT_FALSE(command->IsPending());
        if (c.warning)
        {
            EXPECT_EQ(services->events, (std::vector<std::string>{"check", "waiting", "close"}));
            ASSERT_EQ(application->messages.size(), 1u);
            // The fixture's text of "DIALOGWARNING" is "Warning".
            EXPECT_EQ(application->messages[0], std::string("??") + c.warning + "?? / Warning");
        }
        else
        {
            EXPECT_EQ(services->events, (std::vector<std::string>{"check", "waiting", "close", "upload"}));
            EXPECT_TRUE(application->messages.empty());
        }
    }
}

TEST_F(UploadCommandsTest, AnswersNobodyAskedForAndChecksFailingAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(MakeSavedModel());
    // The command has not been run, so it is not waiting and must ignore the result.
    services->Answer(0);
    EXPECT_TRUE(services->events.empty()) << "an answer to another's check";

    // The failure now arrives inside Do, before the waiting dialog would be shown. The command
    // must notice that the check is already over and not open a dialog that nothing would close
    // afterwards.
    services->answerAtOnce = true;
    services->answer = 4;
    command->Do();
    EXPECT_EQ(services->events, (std::vector<std::string>{"check", "close"})) << "no waiting dialog";
    ASSERT_EQ(application->messages.size(), 1u);
    EXPECT_NE(application->messages[0].find("NEWCONTENTCHECKERROR"), std::string::npos);
}

TEST_F(UploadCommandsTest, DecliningToSaveEndsSilently)
{
    ASSERT_NO_FATAL_FAILURE(MakeSavedModel());
    // A modified model makes the upload ask about saving first. Declining stops it before the
    // check, so the services see no call at all.
    view->SetModified(true);
    application->answer = 2; // Don't save
    command->Do();
    EXPECT_TRUE(services->events.empty());
    EXPECT_FALSE(command->IsPending());
    ASSERT_EQ(application->messages.size(), 1u) << "only the save question";
}

// With guide generation wanted, even an unmodified model is saved, because the generation belongs
// to the save. Without it the save is skipped and the check follows directly.
TEST_F(UploadCommandsTest, GeneratingBeforeTheUploadSavesAnUnchangedModelAgain)
{
    struct Case
    {
        bool generate;
        int generations;
        bool saved;
    };
    for (const Case& c : {Case{true, 1, true}, Case{false, 0, false}})
    {
        SCOPED_TRACE(c.generate);
        ASSERT_NO_FATAL_FAILURE(MakeSavedModel());
        // Stands in for the building-guide generation that the save runs first.
        const RefPointer<ScriptedGuideGenerator> generator =
            Make<ScriptedGuideGenerator>(view.Get(), ScriptedGuideGenerator::Outcome::Generated);
        const RefPointer<GenerateBuildingGuideCommand> generation =
            Make<GenerateBuildingGuideCommand>(view.Get(), generator);
        application->SetCurrentModeCommand(generation.Get());
        // The file is deleted so that its existence after Do proves a new save and cannot come
        // from MakeSavedModel.
        std::filesystem::remove(Native("models/upload.qbz"));
        services->generateGuide = c.generate;
        services->events.clear();
        command->Do();
        // The generator notes each call of Generate in clears, so the size is the number of
        // generations. By now Do has been through generation and save and has reached the check.
        EXPECT_EQ(static_cast<int>(generator->clears.size()), c.generations);
        EXPECT_EQ(std::filesystem::exists(Native("models/upload.qbz")), c.saved);
        EXPECT_EQ(services->events.front(), "check");
        // Ends the pending check before the command is released. The rest of the round undoes its
        // setup, and the cleared view lets the next MakeSavedModel start from an empty model.
        services->Answer(4);
        application->SetCurrentModeCommand(nullptr);
        generation->FinalRelease();
        command->FinalRelease();
        command = nullptr;
        view->Clear();
    }
}

} // namespace
} // namespace VARO
