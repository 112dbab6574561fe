/*
 * Tests the developer run of the click-and-stick tool, in which the right arrow, held while the
 * tool is attached and given content, starts a recording of its casts and the left arrow starts a
 * replay. A subclass supplies the held keys, keeps the file in a test folder and counts requests
 * to quit. Record writes a file by hovering and then detaching, and the replay tests attach again
 * and let the main updater play the frames. The tests of a recording depend on developer mode,
 * which SetUp turns on.
 */
#include "KIVLib/Tools/ClickStickTool.h"

#include "Base/MainUpdater.h"
#include "PaletteRecordSupport.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Support/BrickNumbers.h"
#include "Support/TraceLines.h"
#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace VARO {
namespace {

using namespace Testing;

// The keys the test holds, the recording in the test's folder and the quits it was asked for.
class DeveloperRunClickStickTool : public ClickStickTool
{
public:
    DeveloperRunClickStickTool(BrickConnectSceneManager* manager, const std::string& recordingFolder)
        : ClickStickTool(manager), folder(recordingFolder)
    {
    }

    std::set<Key> held;
    u32 quits = 0;

protected:
    bool IsKeyHeld(BrickConnectSceneControl*, Key key) const override { return held.count(key) != 0; }
    // Reading and writing use the same name in the test's folder. The result is null when the
    // folder itself cannot be opened.
    RefPointer<File> OpenRecordingFile(bool write) override
    {
        const RefPointer<Directory> directory = OpenNative(folder);
        return directory ? directory->OpenFile(String(kRecordingFileName), write ? ModeWrite : ModeRead, write,
                                               nullptr)
                         : nullptr;
    }
    // Counting in place of quitting keeps the test program running and shows whether a run ended
    // exactly once.
    void QuitAfterDeveloperRun() override { ++quits; }

private:
    std::string folder;
};

class ClickStickToolRecordingTest : public ToolFixture
{
protected:
    ClickStickToolRecordingTest() : ToolFixture("clickstickrecording") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ToolFixture::SetUp());
        PutBrick(Brick2x4, Translation(Vector3()));
        view->RebuildSceneMeshes();
        manager->SetDefaultTool(defaultTool.Get());
        manager->SetBrickConnect(creator.Get());
        recordingFolder = folder.Native() + "/user";
        // The folder must exist before a run starts, because OpenRecordingFile opens it without
        // creating it.
        std::filesystem::create_directories(recordingFolder);
        tool = Make<DeveloperRunClickStickTool>(manager.Get(), recordingFolder);
        ASSERT_TRUE(tool->Initialize(manager->GetRender()));
        ASSERT_TRUE(view->SetFocus(true));
        // This move brings the pointer into the view, so that the moves in Hover happen inside it.
        MoveTo(Vector2(1.0f, 1.0f));
        SetDeveloperMode(true);
    }

    void TearDown() override
    {
        manager->SetCurrentTool(nullptr);
        tool->FinalRelease();
        ToolFixture::TearDown();
    }

    void SetDeveloperMode(bool on)
    {
        driver.preferences->SetPreference(String("DeveloperMode"), String(on ? "true" : "false"));
    }

    // Attaches the tool with the keys held, carrying one brick.
    void AttachHolding(std::set<Key> keys)
    {
        // The keys are set before the attach, which may already look at them, and cleared after
        // the content is there. They only start a run; it goes on without them.
        tool->held = std::move(keys);
        Attach(tool.Get());
        tool->SetContent(ClickStickTool::BrickRecords{PaletteRecordOf(Brick2x4, SmallLibrary::kRed)}, false,
                         nullptr, true, false);
        tool->held.clear();
    }

    // One cast per hover, each at a point of its own.
    void Hover(u32 count)
    {
        // Index 0 is at (60, 40) and index 2 at (74, 46). The points differ because an unmoved
        // pointer causes no cast, and each move gets its own update because several moves before
        // one update share a single cast.
        for (u32 i = 0; i < count; ++i)
        {
            MoveTo(Vector2(60.0f + 7.0f * static_cast<float>(i), 40.0f + 3.0f * static_cast<float>(i)));
            MainUpdater::Get()->Update();
        }
    }

    // Records `hovers` pointer moves and ends the run by detaching; the frames written.
    u32 Record(u32 hovers)
    {
        AttachHolding({Key::RightArrow});
        // The function returns a value, so the fatal ASSERT macros cannot be used here; the
        // callers check the returned number of frames instead.
        EXPECT_TRUE(tool->IsRecording());
        Hover(hovers);
        // The count is read while the run is still on, since the detach below ends it.
        const u32 frames = tool->GetFrame();
        manager->SetCurrentTool(nullptr);
        EXPECT_FALSE(tool->IsRecording());
        return frames;
    }

    // Reads the file unchanged in binary mode. A missing file gives an empty string and no error.
    std::string RecordingBytes() const
    {
        std::ifstream in(recordingFolder + "/cstRecording.dat", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string recordingFolder;
    RefPointer<BrickConnectSceneControlTool> defaultTool = Make<BrickConnectSceneControlTool>();
    RefPointer<DeveloperRunClickStickTool> tool;
};

TEST_F(ClickStickToolRecordingTest, ArrowsHeldOnAttachStartARunOnlyInDeveloperMode)
{
    struct Case
    {
        bool developerMode;
        std::set<Key> held;
        bool recording;
        const char* trace;
    };
    // The right arrow wins when both are held. The left arrow alone fails because there is no file
    // to replay, and without developer mode neither arrow leaves a trace.
    const Case cases[] = {
        {false, {Key::RightArrow}, false, nullptr},
        {false, {Key::LeftArrow}, false, nullptr},
        {true, {}, false, nullptr},
        {true, {Key::RightArrow}, true, "ClickStickTool record started"},
        {true, {Key::RightArrow, Key::LeftArrow}, true, "ClickStickTool record started"},
        {true, {Key::LeftArrow}, false, "ClickStickTool playback failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.developerMode << " " << c.held.size() << " " << c.recording);
        // A file left by an earlier recording case would let the left-arrow case replay instead of
        // fail.
        std::filesystem::remove(recordingFolder + "/cstRecording.dat");
        SetDeveloperMode(c.developerMode);
        TraceLines trace;
        AttachHolding(c.held);
        EXPECT_EQ(tool->IsRecording(), c.recording);
        EXPECT_FALSE(tool->IsReplaying());
        if (c.trace)
            EXPECT_TRUE(trace.Contains(c.trace)) << trace.Text();
        else
            EXPECT_FALSE(trace.Contains("ClickStickTool")) << trace.Text();
        manager->SetCurrentTool(nullptr);
        EXPECT_EQ(tool->quits, c.recording ? 1u : 0u) << "only a run ends the program";
        tool->quits = 0;
    }
}

TEST_F(ClickStickToolRecordingTest, ARecordingHoldsTheHeaderAndOneFramePerCast)
{
    const u32 frames = Record(4);
    ASSERT_GT(frames, 0u);
    const std::string bytes = RecordingBytes();
    // The header takes 8 bytes and a frame 404, so 4 frames make 8 + 1616 = 1624 bytes.
    EXPECT_EQ(bytes.size(), 8u + 404u * frames);
    // The explicit length keeps the zero byte at the end of the header; without it the string
    // would stop after 7 characters.
    EXPECT_EQ(bytes.substr(0, 8), std::string("CSCU002\0", 8));
    EXPECT_EQ(tool->quits, 1u);

    // A shorter run over it leaves only its own frames.
    const u32 fewer = Record(1);
    ASSERT_LT(fewer, frames);
    EXPECT_EQ(RecordingBytes().size(), 8u + 404u * fewer);
}

TEST_F(ClickStickToolRecordingTest, AReplayOnTheSameProgramFindsNoDifference)
{
    const u32 frames = Record(3);
    ASSERT_GT(frames, 0u);
    // The recording has already counted one quit, so the count starts again for the replay.
    tool->quits = 0;
    TraceLines trace;
    AttachHolding({Key::LeftArrow});
    ASSERT_TRUE(tool->IsReplaying()) << trace.Text();
    // Mouse presses place nothing during a run.
    const u32 bricks = scene->GetBricks().GetSize();
    Press(Vector2(60.0f, 40.0f));
    Release(Vector2(60.0f, 40.0f));
    EXPECT_EQ(scene->GetBricks().GetSize(), bricks);
    // The limit, a few ticks more than there are frames, keeps a replay that does not end from
    // hanging the test.
    for (u32 tick = 0; tick < frames + 3 && tool->IsReplaying(); ++tick)
        MainUpdater::Get()->Update();
    EXPECT_FALSE(tool->IsReplaying());
    EXPECT_TRUE(trace.Contains("ClickStickTool playback started"));
    EXPECT_FALSE(trace.Contains("inconsistency")) << trace.Text();
    EXPECT_EQ(tool->quits, 1u);
    manager->SetCurrentTool(nullptr);
    EXPECT_EQ(tool->quits, 1u) << "the run had ended already";
}

TEST_F(ClickStickToolRecordingTest, ADamagedRecordingEndsTheReplayAndADifferenceIsTraced)
{
    const u32 frames = Record(3);
    // Two frames are needed, so that the altered first frame and the shortened last one are not
    // the same.
    ASSERT_GE(frames, 2u);
    std::string bytes = RecordingBytes();
    // The first frame's recorded path differs; the last frame is cut short.
    bytes[8 + 400] = static_cast<char>(bytes[8 + 400] ^ 0x40);
    // Frame 0 covers bytes 8 to 411, and the byte changed above is 408, the first of its last
    // four. Cutting 10 bytes leaves 394 of the last frame's 404, so it cannot be read whole.
    bytes.resize(bytes.size() - 10);
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the replay opens it.
    std::ofstream(recordingFolder + "/cstRecording.dat", std::ios::binary | std::ios::trunc) << bytes;
    tool->quits = 0;
    TraceLines trace;
    AttachHolding({Key::LeftArrow});
    for (u32 tick = 0; tick < frames + 3 && tool->IsReplaying(); ++tick)
        MainUpdater::Get()->Update();
    EXPECT_FALSE(tool->IsReplaying());
    EXPECT_TRUE(trace.Contains("ClickStickTool playback inconsistency on frame 0, path was different"))
        << trace.Text();
    EXPECT_EQ(tool->quits, 1u);
}

} // namespace
} // namespace VARO
