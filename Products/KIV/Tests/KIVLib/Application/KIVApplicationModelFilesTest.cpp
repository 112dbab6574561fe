#include "DocumentTestSupport.h"

#include "Connectivity/Scene.h"
#include "KIVLib/Application/SceneBindings.h"
#include "KIVLib/BuildingView/LuaSceneControl.h"
#include "KIVLib/Commands/PrintCommand.h"
#include "KIVLib/Commands/SaveAsCommand.h"
#include "KIVLib/Commands/SaveCommand.h"
#include "KIVLib/Commands/ScreenShotCommand.h"
#include "KIVLib/TestHooks/TestHooks.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Physics whose loading-thread start waits while the gate is closed, so that a load can be
// caught before it places its first brick.
class LoadGatePhysics : public FakeBrickPhysics
{
public:
    void OnStartup() override
    {
        while (closed.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::atomic<bool> closed{false};
};

constexpr u32 kModelBricks = 40;
constexpr const char* kStillLoading = "??MODELSTILLLOADING?? / Warning";

// Everything that reads the view's scene on the user's or a script's behalf, asked while
// the loading thread fills that scene.
class SaveDuringLoadTest : public DocumentFixture<LoadGatePhysics>
{
protected:
    SaveDuringLoadTest() : DocumentFixture("saveduringload") {}

    void TearDown() override
    {
        physics->closed.store(false);
        DocumentFixture::TearDown();
    }

    // A model of bricks standing apart, saved as the document and loaded again: the load
    // runs until the test waits for it.
    void StartLoadingASavedModel()
    {
        for (u32 index = 0; index < kModelBricks; ++index)
            PutBrick(3001, At(static_cast<float>(index) * 10.0f));
        StorageScene2 offered;
        view->SaveToStorageScene2(offered);
        OfferInPalette(offered);
        view->SetModified(true);
        ASSERT_TRUE(application->SaveModelToPath(PathOf(Native("models/house.qbz")),
                                                 KIVApplication::kNoFormatChosen));
        ASSERT_TRUE(application->NewDocument());
        physics->closed.store(true);
        const Path path = PathOf(Native("models/house.qbz"));
        ASSERT_TRUE(application->LoadModelFile(&path));
        ASSERT_TRUE(view->IsLoadingModel());
        // The load emptied the view; a modified view would have a save to offer.
        view->SetModified(true);
    }

    static Matrix3D At(float x)
    {
        Matrix3D placement;
        placement.SetTranslation(Vector3(x, 0.0f, 0.0f));
        return placement;
    }

    u32 SavedBricks(const std::string& native)
    {
        const RefPointer<StorageScene2> model = Make<StorageScene2>();
        EXPECT_TRUE(KIVUtilities::Get()->LoadModel(PathOf(native), model.Get(), database.Get(), false));
        return model->bricks.GetSize();
    }

    // What a script's DescribeModel answers, or the error it raised.
    std::string DescribeFromAScript()
    {
        LuaPlus::LuaState* state = CreateLuaState();
        RegisterSceneBindings(state, controls.Get(), manager.Get(), view.Get());
        TestHooks().PublishToScripts(*state);
        LuaDoString(state, "ok, answer = pcall(function() return KIV.sceneControl:DescribeModel() end)");
        std::string text = "<no answer>";
        {
            const LuaPlus::LuaObject answer = state->GetGlobal("answer");
            if (answer.IsString())
                text = answer.GetString();
        }
        LuaPlus::LuaState::Destroy(state);
        return text;
    }
};

TEST_F(SaveDuringLoadTest, EverythingThatReadsTheSceneIsRefusedWithAMessageUntilTheLoadHasFinished)
{
    ASSERT_NO_FATAL_FAILURE(StartLoadingASavedModel());
    const std::string target = Native("models/copy.qbz");
    const RefPointer<SaveCommand> save = Make<SaveCommand>(view.Get());
    const RefPointer<SaveAsCommand> saveAs = Make<SaveAsCommand>();
    const RefPointer<ScreenShotCommand> screenShot = Make<ScreenShotCommand>(view.Get());
    const RefPointer<PrintCommand> print = Make<PrintCommand>(nullptr, view.Get());
    const struct
    {
        const char* name;
        std::function<void()> ask;
    } entries[] = {
        {"save to a path",
         [&] {
             EXPECT_FALSE(application->SaveModelToPath(PathOf(target), KIVApplication::kNoFormatChosen));
         }},
        {"export to a path",
         [&] { EXPECT_FALSE(application->ExportModelToPath(PathOf(Native("models/copy.ldr")), 0)); }},
        {"export", [&] { EXPECT_FALSE(application->ExportModel()); }},
        {"the save command", [&] { save->Do(); }},
        {"the save-as command", [&] { saveAs->Do(); }},
        {"the screenshot command", [&] { screenShot->Do(); }},
        {"the print command", [&] { print->Do(); }},
    };
    for (const auto& entry : entries)
    {
        SCOPED_TRACE(entry.name);
        application->messages.clear();
        panels.Choose(Native("models/chosen"));
        entry.ask();
        EXPECT_EQ(application->messages, std::vector<std::string>{kStillLoading});
        EXPECT_TRUE(panels.titles.empty()) << "refused before a panel asks for a name";
        panels.answers.clear();
        panels.titles.clear();
    }
    EXPECT_NE(DescribeFromAScript().find("still loading"), std::string::npos);
    EXPECT_TRUE(view->IsLoadingModel());

    // The thread fills the scene now; a save asked meanwhile is refused just the same, and
    // the scene is never read beside the thread, also not by a change of how it is drawn.
    physics->closed.store(false);
    for (int tries = 0; tries < 20 && view->IsLoading(); ++tries)
    {
        application->messages.clear();
        EXPECT_FALSE(application->SaveModelToPath(PathOf(target), KIVApplication::kNoFormatChosen));
        EXPECT_EQ(application->messages, std::vector<std::string>{kStillLoading});
        view->RebuildSceneMeshes();
    }
    EXPECT_FALSE(std::filesystem::exists(target)) << "no file from a refused save";

    ASSERT_TRUE(WaitForLoad());
    EXPECT_TRUE(print->GetEnable() && screenShot->GetEnable()) << "a loaded model can be printed";
    application->messages.clear();
    ASSERT_TRUE(application->SaveModelToPath(PathOf(target), KIVApplication::kNoFormatChosen));
    EXPECT_TRUE(application->messages.empty());
    EXPECT_EQ(SavedBricks(target), kModelBricks) << "once loaded, the whole model is saved";
    EXPECT_NE(DescribeFromAScript().find("brick 3001"), std::string::npos);
}

// New, while a model loads, stops the load before it empties the scene.
TEST_F(SaveDuringLoadTest, ANewModelDuringALoadStopsTheLoadFirst)
{
    ASSERT_NO_FATAL_FAILURE(StartLoadingASavedModel());
    view->SetModified(false);
    // The thread goes on once the load was asked to stop (or, should it never be, after a
    // while, so that the test ends).
    std::thread opener([this] {
        for (int wait = 0; wait < 10000 && !view->IsLoadAborted(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        physics->closed.store(false);
    });

    EXPECT_TRUE(application->NewDocument());
    opener.join();
    ASSERT_TRUE(WaitForLoad());
    EXPECT_FALSE(view->IsLoadingModel());
    EXPECT_TRUE(view->Empty());
    EXPECT_EQ(scene->GetUpdateDepth(), 0u);
    EXPECT_TRUE(application->messages.empty()) << "a stopped load reports nothing";
}

// The view taking its bricks from the application's own palette, loaded as at start.
class LibraryBrickLoadTest : public DocumentFixture<>
{
protected:
    LibraryBrickLoadTest() : DocumentFixture("librarybrickload") {}

    void TearDown() override
    {
        view->BrickPaletteObserver::Disconnect();
        Preferences::Get()->RemovePreference(String("PalettePath"));
        DocumentFixture::TearDown();
    }

    void TakeBricksFromTheLoadedPalettes()
    {
        application->LoadPalettesAndModules();
        view->BrickPaletteObserver::Disconnect();
        view->BrickPaletteObserver::Connect(application->GetBrickPalette());
    }
};

// A palette path that names no folder leaves every bag out, the all-bricks bag too, so no
// bag offers the model's brick; the brick library holds it, and so it opens.
TEST_F(LibraryBrickLoadTest, ABrickOfTheLibraryThatNoBagOffersOpensWithFileOpen)
{
    BuildOneBrickModel();
    const std::string saved = Native("models/unoffered.qbz");
    ASSERT_TRUE(application->SaveModelToPath(PathOf(saved), KIVApplication::kNoFormatChosen));
    ASSERT_TRUE(application->NewDocument());
    Preferences::Get()->SetPreference(String("PalettePath"), String(Native("no palettes").c_str()));
    TakeBricksFromTheLoadedPalettes();
    ASSERT_EQ(application->GetBrickPalette()->GetNumberOfBags(), 0u);

    const Path path = PathOf(saved);
    ASSERT_TRUE(application->LoadModelFile(&path));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(scene->GetBricks().GetSize(), 1u);
    EXPECT_TRUE(application->messages.empty()) << application->messages.front();
}

} // namespace
} // namespace VARO
