// The downloaders against the tests' own service on 127.0.0.1.
#include "KIVLib/Web/ArchiveFileDownloader.h"
#include "KIVLib/Web/BricksPatchDownloader.h"
#include "KIVLib/Web/FilesDownloader.h"
#include "KIVLib/Web/SavingFileDownloader.h"

#include "Storage/ReadFileToAString.h"
#include "Support/TemporaryFolder.h"
#include "Support/TestText.h"
#include "Support/TraceLines.h"
#include "WebContentTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

using Contents = std::map<std::string, std::string>;

// Fetches its entries with plain downloaders and writes down the run.
class RecordingFilesDownloader : public FilesDownloader
{
public:
    void OnDownloadProgress(u32, u32) override {}
    void OnSaveProgress(u32, u32) override {}
    void OnFilesProgress(u32 done, u32 total) override
    {
        events.push_back("files " + std::to_string(done) + " " + std::to_string(total));
    }
    void OnFilesDone(u32 done) override { events.push_back("done " + std::to_string(done)); }
    // Plain downloaders keep the bodies in memory, so a run writes nothing to the target folder.
    RefPointer<FileDownloader> CreateDownloader() override { return Make<FileDownloader>(); }

    // One line of text for each call, so a test compares the whole run, order included, in a
    // single check.
    std::vector<std::string> events;
};

class FileDownloaderTest : public LoopbackWebTest
{
protected:
    FileDownloaderTest()
    {
        // The target lies one level inside the temporary folder. A path that climbs out with "../"
        // would land in that folder, where a test can look for it.
        std::filesystem::create_directories(Target());
        target = OpenNativeFolder(Target());
    }

    std::string Target() const { return folder.Child("target"); }

    // Runs the download to its outcome and some ticks beyond.
    void Run(FileDownloader& downloader, RecordingDownloaderObserver& observer, const std::string& path)
    {
        // Connected before the download begins, so that "started" is heard as well.
        observer.Connect(&downloader);
        // The file is named after the part behind the last slash: "/files/list.xml" is saved as
        // "list.xml".
        downloader.Download(String(URL(path).c_str()), String(path.substr(path.rfind('/') + 1).c_str()));
        PumpUntil([&] { return observer.outcomes > 0; });
        // An outcome reported twice, or work put off until after the notification, would show up
        // in these extra ticks.
        for (int tick = 0; tick < 10; ++tick)
            Tick();
    }

    TemporaryFolder folder{"web-downloads"};
    RefPointer<Directory> target;
};

TEST_F(FileDownloaderTest, APlainDownloadKeepsTheBodyInMemoryUntilReset)
{
    service.AddFixture("files/list.xml", "<BrickSets/>");
    const RefPointer<FileDownloader> downloader = Make<FileDownloader>();
    RecordingDownloaderObserver observer;
    Run(*downloader, observer, "/files/list.xml");
    EXPECT_EQ(observer.events, (std::vector<std::string>{"started", "save 0 1", "save 1 1", "finished 1"}));
    EXPECT_EQ(ToStd(downloader->GetFileName()), "list.xml");
    AString bytes;
    ASSERT_TRUE(ReadFileToAString(downloader->GetStream(), bytes));
    EXPECT_STREQ(bytes.GetData(), "<BrickSets/>");
    EXPECT_TRUE(downloader->GetStream().GetString(true).StartsWith(String("memory/")));
    // Kept apart because Reset also clears the downloader's own path. With this copy the test can
    // ask whether the file itself is gone.
    const Path stream = downloader->GetStream();
    downloader->Reset();
    EXPECT_FALSE(stream.Exists());
    EXPECT_TRUE(downloader->GetStream().GetName().IsEmpty());
}

TEST_F(FileDownloaderTest, AFilesRunGoesOnAfterAFailedFile)
{
    service.AddFixture("files/a.xml", "A");
    service.AddFixture("files/c.xml", "C");
    const RefPointer<RecordingFilesDownloader> files = Make<RecordingFilesDownloader>();
    // There is no fixture for b.xml, so the middle one of the three requests fails.
    for (const char* name : {"a.xml", "b.xml", "c.xml"})
        files->AddEntry(String(URL("/files/").c_str()), String(name));
    // Called once; the run then moves from file to file by itself, past the failed one too.
    files->DownloadNext();
    PumpUntil([&] { return files->IsComplete(); });
    // The progress counts files dealt with, not files that succeeded, so the failed b.xml takes it
    // from 1 to 2 like the others. The failures are told apart by the two counters below.
    EXPECT_EQ(files->events, (std::vector<std::string>{"files 1 3", "files 2 3", "files 3 3", "done 3"}));
    EXPECT_EQ(files->GetFailedCount(), 1u);
    EXPECT_EQ(files->GetSucceededCount(), 2u);
    std::vector<std::string> paths;
    for (const std::string& request : service.Requests())
        paths.push_back(request.substr(0, request.find(" HTTP/")));
    // The order shows that the files are fetched one after another, and that the failed one is
    // asked for just once.
    EXPECT_EQ(paths, (std::vector<std::string>{"GET /files/a.xml", "GET /files/b.xml", "GET /files/c.xml"}));
    EXPECT_EQ(ToStd(files->GetCurrentDownloader()->GetFileName()), "c.xml");
}

TEST_F(FileDownloaderTest, ARedirectIsNoFailureAndStartsTheDownloadAgain)
{
    // This fixture holds the whole reply, headers included. {PORT} stands for the service's own
    // port, so the new address leads back to the same service.
    service.AddFixture("raw/moved", "HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1:{PORT}/files/b.xml\r\n"
                                    "Content-Length: 0\r\n\r\n");
    service.AddFixture("files/b.xml", "B");
    const RefPointer<SavingFileDownloader> downloader = Make<SavingFileDownloader>(target.Get());
    RecordingDownloaderObserver observer;
    observer.Connect(downloader.Get());
    downloader->Download(String(URL("/raw/moved").c_str()), String("b.xml"));
    PumpUntil([&] { return observer.outcomes > 0; });
    // "started" comes twice, once for each address, and there is no "failed" between them. An
    // observer that counts starts must not take them for two downloads.
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"started", "started", "save 0 1", "save 1 1", "finished 1"}));
    EXPECT_EQ(FolderContents(Target()), (Contents{{"b.xml", "B"}}));
}

TEST_F(FileDownloaderTest, AnArchiveIsMergedAndLetGoOnceItsObserversHeard)
{
    service.AddFixture("files/bricks.zip", StoredZip({{"c.xml", "C"}, {"a/b.xml", "B"}}));
    const RefPointer<ArchiveFileDownloader> downloader = Make<ArchiveFileDownloader>(target.Get());
    RecordingDownloaderObserver observer;
    bool bodyWhileTold = false;
    // Asks at the moment of the notification whether the body is still there. Observers may read
    // it then; by the end of the run it has been released.
    observer.onFinished = [&] { bodyWhileTold = downloader->GetStream().FileExists(); };
    Run(*downloader, observer, "/files/bricks.zip");
    // The first "save 0 1" belongs to the body as a whole. The count then begins again over the
    // two members of the archive, from 0 to 2.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"started", "save 0 1", "save 0 2", "save 1 2", "save 2 2",
                                                         "finished 0"}));
    EXPECT_TRUE(bodyWhileTold);
    EXPECT_TRUE(downloader->GetStream().GetName().IsEmpty());
    // The downloader gives up its target directory too, so one that has finished does not keep it
    // open.
    EXPECT_EQ(downloader->GetTarget(), nullptr);
    // A folder is listed with a trailing slash and no contents. "a/" was made for the member
    // a/b.xml.
    EXPECT_EQ(FolderContents(Target()), (Contents{{"a/", ""}, {"a/b.xml", "B"}, {"c.xml", "C"}}));
}

TEST_F(FileDownloaderTest, APatchIsMergedAsItsListSays)
{
    // Has to be in the target beforehand, so that the remove entry has something to take away.
    WriteNativeFile(Target() + "/old.xml", "old");
    // The list names paths relative to the target, while the archive holds the files under DB/. So
    // new/n.xml is read from DB/new/n.xml and written to new/n.xml in the target, and the list
    // itself does not end up there.
    service.AddFixture("files/patch.zip",
                       StoredZip({{"DB/update.xml", R"(<update><remove><file path="old.xml"/></remove>
                                                       <add><file path="new/n.xml"/></add></update>)"},
                                  {"DB/new/n.xml", "N"}}));
    const RefPointer<BricksPatchDownloader> downloader = Make<BricksPatchDownloader>(target.Get());
    RecordingDownloaderObserver observer;
    Run(*downloader, observer, "/files/patch.zip");
    EXPECT_EQ(observer.events.back(), "finished 0");
    EXPECT_EQ(FolderContents(Target()), (Contents{{"new/", ""}, {"new/n.xml", "N"}}));
}

TEST_F(FileDownloaderTest, HostileDownloadsFailWithTheTargetUnchanged)
{
    // Gives the comparison something to lose: an untouched target is a folder with this file in
    // it, not an empty one.
    WriteNativeFile(Target() + "/mine.xml", "mine");
    // The ordinary member comes first, so writing members as they are met would leave a.xml behind
    // before the bad path is reached.
    service.AddFixture("files/escape.zip", StoredZip({{"a.xml", "A"}, {"../evil.xml", "E"}}));
    // Seen from DB/, the path ../a.xml leads to the a.xml at the top of the archive, which does
    // exist. The failure therefore has to come from the path and not from a member that cannot be
    // found.
    service.AddFixture("files/escape-patch.zip",
                       StoredZip({{"DB/update.xml", R"(<update><add><file path="../a.xml"/></add></update>)"},
                                  {"DB/a.xml", "A"}, {"a.xml", "A"}}));
    // Used by two cases: its 2000 bytes exceed a reply limit of 1000 in one and an unpacked limit
    // of 1000 in the other.
    service.AddFixture("files/large.zip", StoredZip({{"a.xml", std::string(2000, 'a')}}));
    service.AddFixture("files/many.zip", StoredZip({{"a.xml", "A"}, {"b.xml", "B"}}));
    // The archive sent is complete in itself. What is wrong is that the connection ends long
    // before the 5000 bytes announced.
    service.AddFixture("raw/short", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + StoredZip({{"a.xml", "A"}}));
    service.AddFixture("files/empty.zip", "");
    // Each case is wrong in one respect and keeps the defaults elsewhere. The archive limits are a
    // number of files and then a number of bytes: {1, 1000} refuses two files of one byte each,
    // and {10, 1000} refuses a single file of 2000.
    const struct
    {
        const char* name;
        const char* path;
        bool patch;
        u64 replyLimit;
        ArchiveFileSaver::Limits limits;
        const char* scheme;
    } cases[] = {
        {"a member leading outside", "/files/escape.zip", false, FileDownloader::DefaultBodyLimit,
         ArchiveFileSaver::DefaultLimits, "https"},
        {"a listed path leading outside", "/files/escape-patch.zip", true, FileDownloader::DefaultBodyLimit,
         ArchiveFileSaver::DefaultLimits, "https"},
        {"an announced length over the cap", "/files/large.zip", false, 1000, ArchiveFileSaver::DefaultLimits,
         "https"},
        {"a body cut short", "/raw/short", false, FileDownloader::DefaultBodyLimit,
         ArchiveFileSaver::DefaultLimits, "https"},
        {"an empty body", "/files/empty.zip", false, FileDownloader::DefaultBodyLimit,
         ArchiveFileSaver::DefaultLimits, "https"},
        {"more files than allowed", "/files/many.zip", false, FileDownloader::DefaultBodyLimit,
         ArchiveFileSaver::Limits{1, 1000}, "https"},
        {"more bytes than allowed", "/files/large.zip", false, FileDownloader::DefaultBodyLimit,
         ArchiveFileSaver::Limits{10, 1000}, "https"},
        {"an http address", "/files/many.zip", false, FileDownloader::DefaultBodyLimit,
         ArchiveFileSaver::DefaultLimits, "http"},
    };
    // Taken once for all cases. They share the target, so whatever one case left behind would fail
    // the later ones as well.
    const Contents before = FolderContents(Target());
    for (const auto& test : cases)
    {
        const size_t requestsBefore = service.Requests().size();
        // The two branches make pointers to different classes, so the patch downloader is
        // converted to the base pointer to give the expression one type.
        const RefPointer<ArchiveFileDownloader> downloader =
            test.patch ? RefPointer<ArchiveFileDownloader>(Make<BricksPatchDownloader>(target.Get()))
                       : Make<ArchiveFileDownloader>(target.Get());
        // Both limits are set before Download, so they are in force from the start of the
        // transfer.
        downloader->SetReplyLimit(test.replyLimit);
        downloader->SetArchiveLimits(test.limits);
        RecordingDownloaderObserver observer;
        observer.Connect(downloader.Get());
        downloader->Download(String(URL(test.path, test.scheme).c_str()), String("content.zip"));
        PumpUntil([&] { return observer.outcomes > 0; });
        for (int tick = 0; tick < 10; ++tick)
            Tick();
        EXPECT_EQ(observer.events.back(), "failed") << test.name;
        // Checked after the extra ticks, so a failure followed by a second outcome would be
        // caught.
        EXPECT_EQ(observer.outcomes, 1) << test.name;
        EXPECT_EQ(FolderContents(Target()), before) << test.name;
        // These two lie beside the target, where "../evil.xml" and "../a.xml" would have been
        // written.
        EXPECT_FALSE(std::filesystem::exists(folder.Child("evil.xml"))) << test.name;
        EXPECT_FALSE(std::filesystem::exists(folder.Child("a.xml"))) << test.name;
        if (std::string(test.scheme) == "http")
        {
            // The http address is turned down before a request goes out, so the service's count
            // stays where it was.
            EXPECT_EQ(service.Requests().size(), requestsBefore) << test.name;
        }
    }
}

TEST_F(FileDownloaderTest, AnAddressWhoseCertificateFailsWritesNothingAndLogsWhy)
{
    const struct
    {
        const char* certificate;
        const char* reason;
    } cases[] = {
        {"untrusted", "self-signed"},
        {"othername", "host name did not match"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.certificate);
        // A service of its own for each case, because the certificate is chosen when the service
        // is made.
        LoopbackService refused(LoopbackService::Options{c.certificate, false, false});
        refused.AddFixture("files/bricks.zip", StoredZip({{"a.xml", "A"}}));
        const RefPointer<ArchiveFileDownloader> downloader = Make<ArchiveFileDownloader>(target.Get());
        RecordingDownloaderObserver observer;
        observer.Connect(downloader.Get());
        const TraceLines trace;
        // The log names host and port, so the port of this service is part of the text searched
        // for.
        const std::string address = "127.0.0.1:" + std::to_string(refused.GetPort());
        downloader->Download(String(("https://" + address + "/files/bricks.zip").c_str()), String("bricks.zip"));
        PumpUntil([&] { return observer.outcomes > 0; });
        // No "started" comes first, since the connection is refused before a reply can begin.
        EXPECT_EQ(observer.events, std::vector<std::string>{"failed"});
        EXPECT_TRUE(refused.Requests().empty());
        EXPECT_TRUE(FolderContents(Target()).empty());
        const std::string refusal = "Network: refused the certificate of " + address + ": ";
        const std::string text = trace.Text();
        const size_t at = text.find(refusal);
        // Fatal because the position is used below: substr throws when it is given npos.
        ASSERT_NE(at, std::string::npos) << text;
        // The search is held to the rest of this one line, so the same words elsewhere in the log
        // do not count.
        EXPECT_NE(text.substr(at, text.find('\n', at) - at).find(c.reason), std::string::npos) << text;
    }
}

// Refused in the handshake rather than for the certificate: the log still says why, once.
TEST_F(FileDownloaderTest, AnAddressRefusedInTheHandshakeWritesNothingAndLogsWhy)
{
    // The options vary between the cases and the certificate stays "loopback", so that the refusal
    // cannot be put down to the certificate.
    const struct
    {
        const char* name;
        LoopbackService::Options options;
    } cases[] = {
        {"a protocol version too old", {"loopback", false, false, true}},
        {"an answer without encryption", {"loopback", true, false, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackService refused(c.options);
        refused.AddFixture("files/bricks.zip", StoredZip({{"a.xml", "A"}}));
        const RefPointer<ArchiveFileDownloader> downloader = Make<ArchiveFileDownloader>(target.Get());
        RecordingDownloaderObserver observer;
        observer.Connect(downloader.Get());
        const TraceLines trace;
        const std::string address = "127.0.0.1:" + std::to_string(refused.GetPort());
        downloader->Download(String(("https://" + address + "/files/bricks.zip").c_str()), String("bricks.zip"));
        PumpUntil([&] { return observer.outcomes > 0; });
        EXPECT_EQ(observer.events, std::vector<std::string>{"failed"});
        EXPECT_TRUE(refused.Requests().empty());
        EXPECT_TRUE(FolderContents(Target()).empty());
        const std::string refusal = "Network: refused the encrypted connection to " + address + ": ";
        const std::string text = trace.Text();
        const size_t at = text.find(refusal);
        ASSERT_NE(at, std::string::npos) << text;
        const size_t reason = at + refusal.size();
        // The line must hold at least one character after the colon. An empty reason would put the
        // line break exactly at this position.
        EXPECT_GT(text.find('\n', reason), reason) << "a reason follows: " << text;
        // Searching on from behind the first match finds a second report of the same refusal, if
        // there is one.
        EXPECT_EQ(text.find(refusal, reason), std::string::npos) << "said once: " << text;
        EXPECT_EQ(text.find("refused the certificate"), std::string::npos) << text;
    }
}

TEST_F(FileDownloaderTest, ARepeatedAbortIsHeardOnce)
{
    service.AddFixture("files/a.xml", "A");
    const RefPointer<FileDownloader> downloader = Make<FileDownloader>();
    RecordingDownloaderObserver observer;
    observer.Connect(downloader.Get());
    downloader->Download(String(URL("/files/a.xml").c_str()), String("a.xml"));
    // Both calls come before the first tick, so the download is given up before it is heard to
    // start. The ticks that follow give a second "failed" the time to arrive.
    downloader->Abort();
    downloader->Abort();
    for (int tick = 0; tick < 20; ++tick)
        Tick();
    EXPECT_EQ(observer.events, std::vector<std::string>{"failed"});
}

} // namespace
} // namespace VARO::Testing
