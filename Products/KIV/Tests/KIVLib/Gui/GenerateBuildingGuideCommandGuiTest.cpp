#include "KIVLib/Commands/GenerateBuildingGuideCommand.h"

#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/BuildingInstructions/BIStorage.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGenerateThread.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGenerator.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/UndoManager.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/PlatformTestApplication.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "ShippedLibrary.h"
#include "Support/OpenGLGuiFixture.h"
#include "UI/ControlTestSupport.h"
#include "UI/ProgressBarDialog.h"
#include "UI/RenderControlManager.h"

#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include <vector>

namespace VARO {
namespace {

using namespace Testing;

constexpr float kViewSide = 160.0f;

// A generation with camera finding on the shipped library, run from the main loop: the
// worker's occlusion tests are jobs that only the main thread runs, so the guide comes only
// when the modal loop of the running generation runs them.
class GenerateBuildingGuideCommandGuiTest : public OpenGLGuiFixture
{
protected:
    void SetUp() override
    {
        BI::RegisterWithBuildingView();
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
        QOpenGLFramebufferObject& windowBuffer = context.BindFramebuffer(int(kViewSide), int(kViewSide));
        render->SetWindowFramebufferSource([&windowBuffer] { return windowBuffer.handle(); });
        render->OnResize(Vector2(kViewSide, kViewSide), Vector2(kViewSide, kViewSide));
        ASSERT_TRUE(manager->InitializeWithRender(render.Get()));
        window->contentSize = Vector2(kViewSide, kViewSide);
        controls = new RenderControlManager(window.Get(), render.Get());
        ASSERT_TRUE(controls->Initialize());
        view = new BrickConnectSceneControl(controls.Get(), manager.Get(), undo.Get(), nullptr);
        ASSERT_TRUE(view->Initialize(nullptr));
        view->SetRectangle(Vector2(), Vector2(kViewSide, kViewSide), false);
        for (int column = 0; column < 3; ++column)
            ASSERT_NO_FATAL_FAILURE(ShippedLibrary::PutBrick(*manager, *view->GetScene(), 3001,
                                                             Vector3(12.0f * float(column), 0.0f, 0.0f), 21));
        view->OnElementsChanged();
    }

    void TearDown() override
    {
        if (command)
            command->FinalRelease();
        command = nullptr;
        view = nullptr;
        if (controls)
            controls->Shutdown();
        controls = nullptr;
        manager->Shutdown();
        manager = nullptr;
        undo = nullptr;
        OpenGLGuiFixture::TearDown();
        BuildingInstructionHolder::SetMaker(nullptr);
    }

    // Declared first: it goes last, after everything that lives in its registry.
    Application application{String("Guide Gui Test"), PlatformTest::TestArguments(), nullptr};
    PreferencesScope preferences;
    ShippedLibrary library{preferences};
    RefPointer<BrickConnectSceneManager> manager = Make<BrickConnectSceneManager>(&library);
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<RenderControlManager> controls;
    RefPointer<UndoManager> undo = Make<UndoManager>();
    RefPointer<BrickConnectSceneControl> view;
    RefPointer<GenerateBuildingGuideCommand> command;
};

// Counts the camera events of a stored guide, nested ones too.
u32 CamerasOf(const BIStorage::EventArray& events)
{
    u32 cameras = 0;
    for (const RefPointer<BIStorage::Event>& event : events)
    {
        if (event->GetKind() == BIStorage::Event::CameraKind)
            ++cameras;
        else if (event->GetKind() == BIStorage::Event::StepKind)
            cameras += CamerasOf(static_cast<const BIStorage::Step&>(*event).children);
    }
    return cameras;
}

TEST_F(GenerateBuildingGuideCommandGuiTest, TheWorkersMainThreadJobsRunInsideTheModalLoopOfTheGeneration)
{
    command = Make<GenerateBuildingGuideCommand>(view.Get());
    bool modalWhileRunning = false;
    // The system updater runs the worker's jobs; here it tells whether a modal loop ticks it.
    const RefPointer<PlatformTest::TickObserver> ticks =
        PlatformTest::ConnectTo(SystemUpdater::Get(), [&] { modalWhileRunning |= application.IsModal(); });
    PlatformTest::After(0, [&] {
        command->Do();
        application.Quit(0);
    });
    application.Run();
    ticks->Disconnect();
    EXPECT_TRUE(modalWhileRunning);
    ASSERT_TRUE(command->WasGenerated());
    const BI* guide = BI::From(view->GetBI());
    ASSERT_TRUE(guide && guide->HasInstruction());
    EXPECT_GT(CamerasOf(guide->GetStorage()->GetEvents()), 0u) << "the camera finding ran";
    EXPECT_TRUE(command->GetEnable());
}

// Every brick's place, in the scene's order.
std::vector<Vector3> PlacesOf(Scene& scene)
{
    std::vector<Vector3> places;
    for (const RefPointer<PrimitiveElement>& element : scene.GetPrimitiveElements())
    {
        Matrix3D placed;
        element->GetTransformation(placed);
        places.push_back(placed.GetTranslation());
    }
    return places;
}

// A dialog is on screen while it has a place in the control tree and is not hidden.
bool IsShown(const Control& dialog)
{
    return dialog.GetParent() != nullptr && dialog.IsVisible();
}

TEST_F(GenerateBuildingGuideCommandGuiTest, CancelDuringALongGenerationLeavesTheModelAsItWas)
{
    // A wall in running bond beside the three bricks of the fixture: the worker waits for the
    // main loop's occlusion tests brick by brick, so the cancel comes while it still orders it.
    for (int row = 0; row < 8; ++row)
    {
        for (int column = 0; column < 12; ++column)
        {
            const float z = 3.2f * float(column) + (row % 2 == 0 ? 0.0f : 1.6f);
            ASSERT_NO_FATAL_FAILURE(ShippedLibrary::PutBrick(*manager, *view->GetScene(), 3001,
                                                             Vector3(-12.0f, 0.96f * float(row), z), 21));
        }
    }
    view->OnElementsChanged();
    view->SetModified(false);
    const std::vector<Vector3> before = PlacesOf(*view->GetScene());
    const u32 bricks = view->GetScene()->GetBricks().GetSize();
    command = Make<GenerateBuildingGuideCommand>(view.Get());
    ProgressBarDialog* dialog = command->GetGenerator()->GetDialog();
    ASSERT_TRUE(dialog);
    bool shownWhileRunning = false;
    bool cancelled = false;
    const RefPointer<PlatformTest::TickObserver> ticks = PlatformTest::ConnectTo(SystemUpdater::Get(), [&] {
        BuildingGuideGenerateThread* thread = command->GetGenerator()->GetThread();
        if (cancelled || !thread || !thread->IsRunning() || !IsShown(*dialog))
            return;
        shownWhileRunning = true;
        dialog->OnCancel();
        cancelled = true;
    });
    PlatformTest::After(0, [&] {
        command->Do();
        application.Quit(0);
    });
    application.Run();
    ticks->Disconnect();
    EXPECT_TRUE(shownWhileRunning) << "the progress dialog shows while the worker runs";
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(command->WasGenerated());
    EXPECT_FALSE(IsShown(*dialog)) << "the dialog closes with the generation";
    const BI* guide = BI::From(view->GetBI());
    ASSERT_TRUE(guide);
    EXPECT_FALSE(guide->HasInstruction());
    EXPECT_FALSE(guide->IsGenerating());
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(view->GetScene()->GetBricks().GetSize(), bricks);
    const std::vector<Vector3> after = PlacesOf(*view->GetScene());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_LT((after[i] - before[i]).GetLength(), 0.0001f) << i;
    EXPECT_TRUE(command->GetEnable());
}

} // namespace
} // namespace VARO
