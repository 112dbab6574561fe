/*
 * Checks how a stored model becomes the content of the click-and-stick tool, and what remains when
 * its load cannot start. StoredModel builds bricks in the view, saves them, empties the view and
 * makes the tool current. ImportModel then begins the load, and WaitForLoad must come before any
 * check of the result.
 */
#include "KIVLib/Tools/ClickStickTool.h"

#include "../Application/DocumentTestSupport.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;

// A tool whose loading thread cannot start, when asked.
class FailingLoadClickStickTool : public ClickStickTool
{
public:
    using ClickStickTool::ClickStickTool;

    bool failStart = false;

protected:
    // The flag is tested first, so with failStart set the base is not called and no thread is
    // started. It is read at the call, so a test must set it before ImportModel.
    bool StartLoadThread(StorageScene2* model) override
    {
        return !failStart && ClickStickTool::StartLoadThread(model);
    }
};

class ClickStickToolLoadTest : public DocumentFixture<>
{
protected:
    ClickStickToolLoadTest() : DocumentFixture("clickstickload") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        manager->SetBrickConnect(creator.Get());
        tool = Make<FailingLoadClickStickTool>(manager.Get());
        ASSERT_TRUE(tool->Initialize(manager->GetRender()));
        manager->SetSceneControl(view.Get());
        manager->SetDefaultTool(defaultTool.Get());
        application->SetMainWindow(window.Get());
        application->SetEditModeActive(true);
    }

    void TearDown() override
    {
        application->SetMainWindow(nullptr);
        manager->SetCurrentTool(nullptr);
        tool->FinalRelease();
        DocumentFixture::TearDown();
    }

    // A stored model of `count` bricks side by side; the view is left empty.
    RefPointer<StorageScene2> StoredModel(u32 count)
    {
        // The bricks stand 4 units apart along x: index 0 at x 0, index 1 at x 4.
        for (u32 index = 0; index < count; ++index)
            PutBrick(3001, Translation(Vector3(4.0f * static_cast<float>(index), 0.0f, 0.0f)));
        RefPointer<StorageScene2> stored = Make<StorageScene2>();
        view->SaveToStorageScene2(*stored);
        OfferInPalette(*stored);
        view->Clear();
        view->SetModified(false);
        // As the import command does: clearing the view ended the tool.
        manager->SetCurrentTool(tool.Get());
        return stored;
    }

    RefPointer<BrickConnectSceneControlTool> defaultTool = Make<BrickConnectSceneControlTool>();
    RefPointer<FailingLoadClickStickTool> tool;
};

TEST_F(ClickStickToolLoadTest, AModelFileArrivesAsContentThroughTheMainHeartbeat)
{
    const RefPointer<StorageScene2> one = StoredModel(1);
    const RefPointer<StorageScene2> two = StoredModel(2);
    ASSERT_TRUE(application->ImportModel(one.Get(), tool.Get()));
    EXPECT_TRUE(tool->IsLoadingContent());
    EXPECT_FALSE(undo->CanUndo()) << "nothing is carried before the load ends";
    // A second load is announced while the first still runs. The models differ in size, one brick
    // against two, so the final count of 1 tells which one arrived.
    tool->OnLoadStarted(two.Get());
    ASSERT_TRUE(WaitForLoad());
    EXPECT_FALSE(tool->IsLoadingContent());
    EXPECT_EQ(tool->GetContentScene()->GetBricks().GetSize(), 1u) << "the second load was refused";
    EXPECT_EQ(manager->GetCurrentTool(), tool.Get());
    EXPECT_TRUE(undo->CanUndo()) << "the carrying can be undone";
    EXPECT_TRUE(scene->GetBricks().IsEmpty()) << "the model is not touched";
}

TEST_F(ClickStickToolLoadTest, AFailedLoadCancelsTheContentAndTellsTheUser)
{
    const RefPointer<StorageScene2> stored = StoredModel(1);
    // This brick is put in after StoredModel, which clears the view. It gives the model something
    // that the failed load must leave alone.
    PutBrick(3001, Translation(Vector3(0.0f, 0.0f, 0.0f)));
    tool->failStart = true;
    // The import still reports success here, although the thread will not start. The failure shows
    // after WaitForLoad, as empty content, the default tool and one message.
    ASSERT_TRUE(application->ImportModel(stored.Get(), tool.Get()));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_FALSE(tool->IsLoadingContent());
    EXPECT_TRUE(tool->GetContentScene()->IsEmpty());
    EXPECT_EQ(manager->GetCurrentTool(), defaultTool.Get());
    EXPECT_EQ(application->messages.size(), 1u);
    EXPECT_EQ(scene->GetBricks().GetSize(), 1u) << "the model keeps what it had";
    EXPECT_FALSE(undo->CanUndo());
}

} // namespace
} // namespace VARO
