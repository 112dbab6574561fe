/*
 * Tests how a picture control loads its model in the background: the hand-over of the result, a
 * change of file during the load, a broken file, and destruction before the load ends. A test sets
 * a file path, calls RequestGeometry and then lets FinishLoads tick the system updater, which is
 * how a finished load gets back to the control. Until such a tick the control counts as loading,
 * so what a test checks right after the request does not depend on the speed of the worker.
 */
#include "KIVLib/Palettes/StorageSceneControl.h"

#include "Base/Platform.h"
#include "Base/SystemUpdater.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"
#include "Support/TestText.h"
#include "UI/ControlKitTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace VARO {
namespace {

using namespace Testing;

// Three model files and one picture attached to the background. A and B carry their own letter as
// the model name, so a test can tell which file a scene came from.
class StorageSceneControlTest : public ControlKitFixture
{
protected:
    StorageSceneControlTest()
    {
        for (const char* name : {"A", "B"})
            std::ofstream(folder.Native() + "/" + name + ".qbzml")
                << "<QBZML versionMajor=\"5\" versionMinor=\"0\" name=\"" << name << "\"><Bricks/></QBZML>";
        // Neither Bricks nor the root element is closed, so the file is not well-formed XML.
        std::ofstream(folder.Native() + "/broken.qbzml") << "<QBZML versionMajor=\"5\"><Bricks>";
        EXPECT_TRUE(picture->Create(Background(), nullptr, 7, Rect(10, 10, 138, 138), 0, true));
    }

    Path File(const char* name) const
    {
        Path path;
        EXPECT_TRUE(path.Append(Platform::NativePathToPath(String((folder.Native() + "/" + name).c_str()))));
        return path;
    }

    // Ticks the system updater as the main loop does until the picture's load was handed
    // over (at least half a minute on a loaded machine before it gives up), and some ticks
    // more for results that come late.
    void FinishLoads()
    {
        for (int tick = 0; tick < 30000 && picture && picture->IsLoading(); ++tick)
        {
            SystemUpdater::Get()->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // At least 50 * 2 = 100 milliseconds more. This loop also runs when the fixture's picture
        // is not loading, which is what a test with a picture of its own relies on.
        for (int tick = 0; tick < 50; ++tick)
        {
            SystemUpdater::Get()->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    Testing::TemporaryFolder folder{"storagescene"};
    RefPointer<StorageSceneControl> picture = Make<StorageSceneControl>(manager.Get(), nullptr);
};

TEST_F(StorageSceneControlTest, TheModelIsReadOnAWorkerAndHandedOverOnTheMainThread)
{
    ASSERT_TRUE(picture->SetFilePath(File("A.qbzml")));
    picture->RequestGeometry();
    // No tick has run since the request, so the result cannot have been handed over yet, however
    // fast the worker was.
    EXPECT_TRUE(picture->IsLoading());
    EXPECT_EQ(picture->GetLazyLoadId(), StorageSceneControl::kLoadingMarker);
    FinishLoads();
    EXPECT_FALSE(picture->IsLoading());
    EXPECT_EQ(picture->GetLazyLoadId(), 0u);
    EXPECT_FALSE(picture->HasLoadFailed());

    // Handed over: asking for the model reads nothing more.
    std::filesystem::remove(folder.Native() + "/A.qbzml");
    ASSERT_NE(picture->GetStorageScene(), nullptr);
    EXPECT_EQ(ToStd(picture->GetStorageScene()->name), "A");
}

TEST_F(StorageSceneControlTest, ANewFileDuringALoadDiscardsTheOlderResult)
{
    // Whether the first read is still running when the second begins depends on the threads, so
    // several rounds give the overlap more chances. The outcome must be B in each of them.
    for (int round = 0; round < 5; ++round)
    {
        picture->SetFilePath(File("A.qbzml"));
        picture->RequestGeometry();
        picture->SetFilePath(File("B.qbzml"));
        picture->RequestGeometry();
        FinishLoads();
        ASSERT_NE(picture->GetStorageScene(), nullptr);
        EXPECT_EQ(ToStd(picture->GetStorageScene()->name), "B");
    }
}

TEST_F(StorageSceneControlTest, ABrokenFileShowsTheFailureAndAskingDuringALoadReadsAtOnce)
{
    picture->SetFilePath(File("broken.qbzml"));
    picture->RequestGeometry();
    FinishLoads();
    EXPECT_TRUE(picture->HasLoadFailed());
    EXPECT_EQ(picture->GetStorageScene(), nullptr);

    picture->SetFilePath(File("B.qbzml"));
    picture->RequestGeometry();
    // No tick lies between the request and this call, so the scene cannot come from the background
    // load: it is read here, on the calling thread.
    ASSERT_NE(picture->GetStorageScene(), nullptr);
    EXPECT_FALSE(picture->IsLoading()) << "the pending load is dropped";
    // Kept to compare addresses: a late result from the dropped load would replace the scene with
    // another object.
    const StorageScene2* read = picture->GetStorageScene();
    FinishLoads();
    EXPECT_EQ(picture->GetStorageScene(), read) << "no second model follows from the dropped load";
}

TEST_F(StorageSceneControlTest, APictureDestroyedDuringItsLoadIsNeverTouchedAgain)
{
    // Each picture is released right after its request, with no tick in between, so its load has
    // not been handed over when it goes.
    for (int round = 0; round < 5; ++round)
    {
        RefPointer<StorageSceneControl> doomed = Make<StorageSceneControl>(manager.Get(), nullptr);
        ASSERT_TRUE(doomed->Create(Background(), nullptr, 7, Rect(10, 10, 138, 138), 0, true));
        doomed->SetFilePath(File("A.qbzml"));
        doomed->RequestGeometry();
        doomed = nullptr;
    }
    // Under AddressSanitizer a late hand-over to a freed picture fails here.
    FinishLoads();
}

} // namespace
} // namespace VARO
