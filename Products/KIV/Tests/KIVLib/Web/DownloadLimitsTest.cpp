// Downloads from peers that trickle or never end, over scripted connections and a clock
// moved by hand: each ends failed, as a broken download does, within its bound.
#include "KIVLib/Web/BrickVersionDownloaderCaller.h"
#include "KIVLib/Web/BricksDownloaderHandler.h"
#include "KIVLib/Web/FileDownloader.h"
#include "KIVLib/Web/InitializeFabrikorResult.h"
#include "KIVLib/Web/KIVWebCommunicator.h"
#include "Base/Platform.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"
#include "Support/TraceLines.h"
#include "WebContentTestSupport.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace VARO::Testing {
namespace {

// Just the status line; each case adds its own headers and the blank line that ends them.
const std::string kReplyStart = "HTTP/1.1 200 OK\r\n";

// What the start's step hears of the brick-version list.
class RecordingVersionHandler : public BrickVersionDownloaderHandler
{
public:
    void OnBrickVersionProgress(u32, u32) override {}
    void OnBrickVersionSaveProgress(u32, u32) override {}
    void OnBrickVersionDownloaded(u32, const Path&) override { ++downloaded; }
    void OnBrickVersionFailed() override { ++failed; }

    // Counts rather than flags, so that an outcome reported twice is noticed.
    int downloaded = 0;
    int failed = 0;
};

// Provides what the two downloads need before they can start: the storage factories, an address
// for the geometry files and a user folder. The connections themselves are scripted by the base
// class.
class DownloadLimitsTest : public ScriptedWebTest
{
protected:
    DownloadLimitsTest()
    {
        RegisterStorageFactories();
        InitializeFabrikorResult reply;
        reply.geometryURL = String("https://127.0.0.1/geometry/");
        KIVWebCommunicator::Get()->SetInitializeResult(reply);
        // The folder has to exist on disk before it is opened as a directory.
        std::filesystem::create_directories(folder.Child("user"));
        userData = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(folder.Child("user").c_str())), false);
    }

    // Starts one of the start's downloads; true once it has failed.
    std::function<bool()> StartDownload(bool brickSet)
    {
        if (brickSet)
        {
            BricksDownloaderHandler::BrickSets sets;
            sets.Insert(Version{3, 1, 0, 0}, String("full.zip"));
            bricks = Make<BricksDownloaderHandler>(nullptr);
            bricks->Start(userData.Get(), sets, true);
            // Reads the member at the time of the call, so it must not be called once bricks has
            // been let go.
            return [this] { return bricks->GetOutcome() == BricksDownloaderHandler::Outcome::Failed; };
        }
        versions = Make<BrickVersionDownloaderCaller>(&versionHandler);
        versions->Download();
        return [this] { return versionHandler.failed > 0; };
    }

    // Objects let go inside their own notifications live to the end of the tick, as in the program.
    AttachedMainThread mainThread;
    // Members are destroyed in reverse order: the downloaders go before the handler they report
    // to, and the main thread goes last.
    TemporaryFolder folder{"download-limits"};
    RefPointer<Directory> userData;
    RecordingVersionHandler versionHandler;
    RefPointer<BrickVersionDownloaderCaller> versions;
    RefPointer<BricksDownloaderHandler> bricks;
};

TEST_F(DownloadLimitsTest, ATrickleEndsAtTheMinimumRateAsABrokenDownload)
{
    // The bound lies at 1024 bytes a second: 1000 is ended, and 2048 must still be running when
    // the watch is over.
    const struct
    {
        const char* name;
        bool brickSet;
        u32 bytesEachSecond;
        bool ends;
    } cases[] = {
        {"the brick-version list, a byte a second", false, 1, true},
        {"a brick set, a byte a second", true, 1, true},
        {"a brick set, 1000 bytes a second", true, 1000, true},
        {"a brick set, 2 KiB a second", true, 2048, false},
    };
    const u64 watched = 3 * 60 * 1000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Forgets the connections of the case before, so that the one picked up below belongs to
        // this case.
        ScriptedStreamConnection::Made().clear();
        versionHandler = RecordingVersionHandler();
        // Has to exist before the download starts, since it is searched for the line logged when
        // the transfer is ended.
        const TraceLines trace;
        const std::function<bool()> failed = StartDownload(c.brickSet);
        ScriptedStreamConnection& connection = ComeUp();
        // Long enough that no case completes: 2048 bytes a second for 180 seconds is 368640 bytes,
        // well short of the million announced.
        connection.Deliver(kReplyStart + "Content-Length: 1000000\r\n\r\n");
        Tick();
        u64 elapsed = 0;
        // Every piece arrives well within the idle time-out, which never expires.
        while (!failed() && elapsed < watched)
        {
            // The second passes first, then its bytes arrive, and the tick lets the downloader see
            // both.
            clock.AdvanceMilliseconds(1000);
            elapsed += 1000;
            connection.Deliver(std::string(c.bytesEachSecond, 'x'));
            Tick();
        }
        EXPECT_EQ(failed(), c.ends);
        if (c.ends)
        {
            // Time moves in whole seconds here, so two steps are allowed beyond the window for the
            // check to take effect.
            EXPECT_LE(elapsed, FileDownloader::MinimumRateWindow + 2000);
            EXPECT_TRUE(connection.closedByOwner);
            EXPECT_TRUE(trace.Contains("Web service: ended the transfer from 127.0.0.1: fewer than 1024 bytes a second"))
                << trace.Text();
        }
        // The case at 2 KiB a second is still loading at this point and has to be stopped before
        // it is let go.
        if (bricks)
            bricks->Stop();
        bricks = nullptr;
        versions = nullptr;
        // Objects released during a notification live until the tick ends, so this one clears them
        // away before the next case begins.
        Tick();
    }
}

TEST_F(DownloadLimitsTest, AnEndlessVersionListStopsAtTheReplyCap)
{
    const size_t piece = 64 * 1024;
    // A chunk's size is written in hexadecimal: 10000 is 65536, the 64 KiB of the piece. The line
    // ends around it add 9 bytes, so a chunk is 65545 bytes on the wire.
    const std::string chunk = "10000\r\n" + std::string(piece, 'v') + "\r\n";
    // Three ways a body can be framed. The cap has to hold for each, including the two that
    // announce no total length. The test does not advance the clock itself, so the amount of data
    // is what should end the transfer.
    const struct
    {
        const char* name;
        std::string head;
        std::string each;
    } cases[] = {
        {"chunks without end", kReplyStart + "Transfer-Encoding: chunked\r\n\r\n", chunk},
        {"a body until the connection closes", kReplyStart + "\r\n", std::string(piece, 'v')},
        {"an announced length over the cap", kReplyStart + "Content-Length: 10000000\r\n\r\n",
         std::string(piece, 'v')},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedStreamConnection::Made().clear();
        versionHandler = RecordingVersionHandler();
        versions = Make<BrickVersionDownloaderCaller>(&versionHandler);
        versions->Download();
        ScriptedStreamConnection& connection = ComeUp();
        connection.Deliver(c.head);
        Tick();
        u64 delivered = 0;
        // The second condition ends the loop if the cap never takes effect; the checks below then
        // fail instead of the test hanging.
        while (versionHandler.failed == 0 && delivered < 8 * KIVWebObserver::XMLReplyLimit)
        {
            connection.Deliver(c.each);
            delivered += c.each.size();
            Tick();
        }
        EXPECT_EQ(versionHandler.failed, 1);
        EXPECT_EQ(versionHandler.downloaded, 0);
        // The failure is seen after the tick that follows a delivery, and the chunk framing counts
        // as delivered too, so two pieces of slack are allowed.
        EXPECT_LE(delivered, KIVWebObserver::XMLReplyLimit + 2 * c.each.size());
        versions = nullptr;
        Tick();
    }
}

} // namespace
} // namespace VARO::Testing
