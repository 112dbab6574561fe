#include "KIVLib/Modes/EditMode.h"

#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "KIVLib/Modes/BrickModeGlobalObject.h"
#include "KIVLib/Modes/WhatsThisCommand.h"
#include "KIVLib/Tools/ClickStickTool.h"
#include "Render/OpenGLRender/Camera.h"

#include "../Palettes/PaletteApplicationTestSupport.h"
#include "../Tools/ToolTestSupport.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;

// The edit mode as a brick mode over the building view, without the set-up that needs the
// scripts and the skins: what entering and leaving do to the view and its tools.
class EditModeTest : public ToolFixture
{
protected:
    EditModeTest() : ToolFixture("editmode") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ToolFixture::SetUp());
        manager->SetSceneControl(view.Get());
        manager->SetBrickConnect(creator.Get());
        mode = new EditMode(controls.Get(), window.Get(), view.Get());
        ASSERT_TRUE(mode->BrickMode::Initialize(controls->GetBackground(), nullptr));
    }

    void TearDown() override
    {
        if (mode->IsCurrent())
            mode->Exit();
        mode = nullptr;
        BrickModeGlobalObject::ShutdownShared();
        ToolFixture::TearDown();
    }

    // Leaves as the mode navigation does: asked first, then left.
    void Leave()
    {
        ASSERT_TRUE(mode->CanExit());
        mode->Exit();
    }

    BasicArray<RefPointer<Part>> PartsOf(Brick* brick) const
    {
        BasicArray<RefPointer<Part>> parts;
        parts.Append(brick->GetParts()[0]);
        return parts;
    }

    RefPointer<EditMode> mode;
};

TEST_F(EditModeTest, ReenteringRestoresTheToolInUseUnlessItCarriedAPickUp)
{
    RefPointer<BrickConnectSceneControlTool> hinge = Make<BrickConnectSceneControlTool>();
    RefPointer<ClickStickTool> carrying = Make<ClickStickTool>(manager.Get());
    ASSERT_TRUE(carrying->Initialize(manager->GetRender()));
    struct Case
    {
        const char* name;
        BrickConnectSceneControlTool* inUse;
        BrickConnectSceneControlTool* restored;
    };
    for (const Case& c : {Case{"hinge tool", hinge.Get(), hinge.Get()}, Case{"pick-up", carrying.Get(), nullptr}})
    {
        SCOPED_TRACE(c.name);
        mode->Enter();
        manager->SetCurrentTool(c.inUse);
        Leave();
        EXPECT_EQ(manager->GetCurrentTool(), manager->GetDefaultTool()) << "the default tool while away";
        mode->Enter();
        EXPECT_EQ(manager->GetCurrentTool(), c.restored ? c.restored : manager->GetDefaultTool());
        Leave();
    }
    carrying->FinalRelease();
}

TEST_F(EditModeTest, LeavingShowsHiddenBricksClearsTheSelectionAndKeepsTheCameraOfAModel)
{
    const Vector3 target(0.0f, 0.0f, 0.0f);
    const Vector3 up(0.0f, 0.0f, -1.0f);
    const Vector3 whenLeft(0.0f, 30.0f, 0.0f);
    const Vector3 meanwhile(5.0f, 25.0f, 0.0f);

    // An empty view keeps whatever camera it has when the mode comes back.
    mode->Enter();
    view->SetCameraLookAt(whenLeft, target, up);
    Leave();
    view->SetCameraLookAt(meanwhile, target, up);
    mode->Enter();
    EXPECT_EQ(view->GetCamera()->GetPosition(), meanwhile);

    const RefPointer<Brick> brick = PutBrick(Brick2x4, Translation(Vector3()));
    view->SetCameraLookAt(whenLeft, target, up);
    view->SetSelection(PartsOf(brick.Get()));
    BasicArray<RefPointer<Brick>> hidden;
    hidden.Append(brick);
    view->HideBricks(hidden);
    ASSERT_TRUE(brick->GetParts()[0]->IsHidden());
    Leave();
    EXPECT_FALSE(brick->GetParts()[0]->IsHidden());
    EXPECT_TRUE(view->GetSelection().IsEmpty());
    view->SetCameraLookAt(meanwhile, target, up);
    mode->Enter();
    EXPECT_EQ(view->GetCamera()->GetPosition(), whenLeft);
    EXPECT_EQ(view->GetCamera()->GetTarget(), target);
}

// The first entry finds a model already loaded (a file named at start): it keeps the
// view's camera, as there is no camera of an earlier visit to restore.
TEST_F(EditModeTest, TheFirstEntryKeepsTheCameraOfAModelLoadedBeforeIt)
{
    const Vector3 loaded(0.0f, 30.0f, 10.0f);
    PutBrick(Brick2x4, Translation(Vector3()));
    view->SetCameraLookAt(loaded, Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f));
    mode->Enter();
    EXPECT_EQ(view->GetCamera()->GetPosition(), loaded);
    EXPECT_EQ(view->GetCamera()->GetUp(), Vector3(0.0f, 0.0f, -1.0f));
}

} // namespace
} // namespace VARO

namespace VARO {
namespace {

// The what's-this command over the application's extended-tooltip flag and the tooltip
// preference.
class WhatsThisCommandTest : public ToolFixture
{
protected:
    WhatsThisCommandTest() : ToolFixture("whatsthis") {}

    void TearDown() override
    {
        command->FinalRelease();
        command = nullptr;
        application->ReleaseResources();
        application = nullptr;
        ToolFixture::TearDown();
    }

    void SetTooltips(const char* value) { driver.preferences->SetPreference(String("SHOWTOOLTIPS"), String(value)); }

    RefPointer<PaletteTest::AnsweringApplication> application = Make<PaletteTest::AnsweringApplication>();
    RefPointer<WhatsThisCommand> command;
};

TEST_F(WhatsThisCommandTest, ItFlipsTheExtendedTooltipsAndIsDisabledWithoutTooltips)
{
    SetTooltips("1");
    application->SetShowExtendedTooltip(true);
    command = new WhatsThisCommand();
    EXPECT_TRUE(command->GetEnable());
    EXPECT_TRUE(command->GetToggled()) << "it starts showing the application's flag";
    command->Do();
    EXPECT_FALSE(application->GetShowExtendedTooltip());
    EXPECT_FALSE(command->GetToggled());

    // Without tooltips it is disabled but still shows the flag.
    application->SetShowExtendedTooltip(true);
    SetTooltips("0");
    EXPECT_FALSE(command->GetEnable());
    EXPECT_TRUE(command->GetToggled());
    SetTooltips("not a boolean");
    EXPECT_FALSE(command->GetEnable());
    SetTooltips("1");
    EXPECT_TRUE(command->GetEnable());
}

} // namespace
} // namespace VARO
