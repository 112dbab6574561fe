// The start's brick and palette downloads against the tests' own service on 127.0.0.1.

#include "KIVLib/Web/BricksDownloaderHandler.h"
#include "KIVLib/Web/InitializeFabrikorResult.h"
#include "KIVLib/Web/KIVWebCommunicator.h"
#include "KIVLib/Web/PalettesDownloaderHandler.h"
#include "Storage/File.h"
#include "Storage/ReadFileToAString.h"
#include "Storage/Zok/ZokkArchiveBuilder.h"
#include "Support/TemporaryFolder.h"
#include "WebContentTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

using Contents = std::map<std::string, std::string>;

// Not used as a format string: AddingPatch finds the "%s" and replaces it.
const char* const kPatchList = R"(<update><add><file path="%s"/></add></update>)";

// A patch that adds one file to the database.
std::string AddingPatch(const std::string& path, const std::string& bytes)
{
    std::string list = kPatchList;
    list.replace(list.find("%s"), 2, path);
    // The bytes lie under "DB/" in the zip, while the list names the path without that folder. The
    // path "one.xml" is stored as "DB/one.xml" and is read back from the database as "one.xml".
    return StoredZip({{"DB/update.xml", list}, {"DB/" + path, bytes}});
}

// Gives each test an empty user folder and points the communicator's reply at the local service.
// Tests put a database into the folder, run a handler against fixtures and compare what is on disk
// afterwards.
class StartModeDownloadsTest : public LoopbackWebTest
{
protected:
    StartModeDownloadsTest()
    {
        std::filesystem::create_directories(UserData());
        userData = OpenNativeFolder(UserData());
        InitializeFabrikorResult reply;
        // A file named "p1.zip" is fetched below this address, so its fixture has to be
        // "geometry/p1.zip". Collections work the same way below "/collections".
        reply.geometryURL = String(URL("/geometry").c_str());
        reply.collectionURL = String(URL("/collections").c_str());
        KIVWebCommunicator::Get()->SetInitializeResult(reply);
    }

    std::string UserData() const { return folder.Child("user"); }

    // A database archive made from the files, as the native bytes of a ".zok" file.
    std::string DatabaseArchive(const Contents& files)
    {
        // The counter gives each call its own source folder and archive, so files from an earlier
        // archive cannot get into a later one. The first call uses "source-1" and "archive-1.zok".
        const std::string source = folder.Child("source-" + std::to_string(++archives));
        for (const auto& [path, bytes] : files)
            WriteNativeFile(source + "/" + path, bytes);
        RefPointer<Directory> tree = OpenNativeFolder(source);
        ZokkArchiveBuilder builder;
        // EXPECT and not ASSERT, since a function that returns a value cannot hold the fatal kind.
        EXPECT_TRUE(builder.AddTree(tree.Get()));
        const std::string target = folder.Child("archive-" + std::to_string(archives) + ".zok");
        RefPointer<Directory> parent = OpenNativeFolder(folder.Child(""));
        RefPointer<File> file = parent->OpenFile(String(("archive-" + std::to_string(archives) + ".zok").c_str()),
                                                 ModeWrite, true, nullptr);
        EXPECT_TRUE(file && builder.Write(file.Get()));
        // Lets go of the file before it is read back by its native path, so that the writer is
        // finished with it.
        file = nullptr;
        std::ifstream in(target, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static std::string ReadNative(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The file inside the installed database, archive or folder; "<none>" when missing.
    std::string ReadDatabaseFile(const char* path)
    {
        // The name has no ending, so the same call serves a database kept as "db.zok" and one kept
        // as a folder. Each step that can fail returns its own marker, which shows up in the
        // failed comparison.
        RefPointer<Directory> database = userData->OpenDirectory(String("db"), false);
        if (!database)
            return "<no database>";
        RefPointer<File> file = database->OpenFile(String(path), ModeRead, false, nullptr);
        if (!file)
            return "<none>";
        AString text;
        if (!ReadFileToAString(file.Get(), text))
            return "<unreadable>";
        // The length is passed along so that a zero byte does not cut the text short.
        return std::string(text.GetData(), text.GetLength());
    }

    // Starts a handler on the named files, pumps until it has an outcome and returns that. The
    // names go in with rising versions, the first as 3.1 and the second as 3.2, so the order of
    // the list is also the order of versions.
    BricksDownloaderHandler::Outcome RunBricks(const std::vector<std::string>& files, bool fullUpdate)
    {
        BricksDownloaderHandler::BrickSets sets;
        u32 version = 0;
        for (const std::string& name : files)
            sets.Insert(Version{3, ++version, 0, 0}, String(name.c_str()));
        const RefPointer<BricksDownloaderHandler> handler = Make<BricksDownloaderHandler>(nullptr);
        handler->Start(userData.Get(), sets, fullUpdate);
        PumpUntil([&] { return handler->GetOutcome() != BricksDownloaderHandler::Outcome::Running; });
        // Work handed over for the end of a tick may still be waiting when the outcome is set.
        // These ticks let it finish before a test looks at the folder.
        for (int tick = 0; tick < 10; ++tick)
            Tick();
        return handler->GetOutcome();
    }

    // Declared before userData and so destroyed after it: the open directory is let go before its
    // folder is removed.
    TemporaryFolder folder{"start-downloads"};
    RefPointer<Directory> userData;
    int archives = 0;
};

TEST_F(StartModeDownloadsTest, PatchesReplaceTheInstalledArchiveOnlyWhenEveryOneApplied)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        bool succeeds;
    };
    // Both failing cases begin with a patch that is good, so they show that a patch already
    // fetched does not reach the installed archive by itself. "missing.zip" has no fixture on
    // purpose.
    const Case cases[] = {
        {"every patch applies", {"p1.zip", "p2.zip"}, true},
        {"the second is missing", {"p1.zip", "missing.zip"}, false},
        {"the second is no archive", {"p1.zip", "broken.zip"}, false},
    };
    service.AddFixture("geometry/p1.zip", AddingPatch("one.xml", "1"));
    service.AddFixture("geometry/p2.zip", AddingPatch("two.xml", "2"));
    service.AddFixture("geometry/broken.zip", "not an archive");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string installed = DatabaseArchive({{"info.xml", "<Info/>"}});
        // Written anew for each case, since a case that succeeds leaves a patched archive behind.
        WriteNativeFile(UserData() + "/db.zok", installed);
        const auto outcome = RunBricks(c.files, false);
        EXPECT_EQ(outcome, c.succeeds ? BricksDownloaderHandler::Outcome::Succeeded
                                      : BricksDownloaderHandler::Outcome::Failed);
        if (c.succeeds)
        {
            EXPECT_EQ(ReadDatabaseFile("one.xml"), "1");
            EXPECT_EQ(ReadDatabaseFile("two.xml"), "2");
            // The file from the old archive must survive next to the two that were added.
            EXPECT_EQ(ReadDatabaseFile("info.xml"), "<Info/>");
        }
        else
        {
            // Compares the raw bytes, because an archive rewritten with the same files would pass
            // a check of its contents.
            EXPECT_EQ(ReadNative(UserData() + "/db.zok"), installed) << "byte for byte as it was";
        }
        // Nothing staged is left behind either way.
        EXPECT_EQ(FolderContents(UserData()).count("db-update.zok"), 0u);
        EXPECT_EQ(FolderContents(UserData()).count("db-replaced"), 0u);
    }
}

TEST_F(StartModeDownloadsTest, AFailedUpdateRemovesItsStagedCopyBeforeItAsks)
{
    struct Case
    {
        const char* name;
        bool unpacked;
        // The key to look for in FolderContents, which lists a folder with a slash at its end and
        // a file without one.
        const char* staged;
    };
    const Case cases[] = {
        {"an installed archive", false, "db-update.zok"},
        {"an unpacked database", true, "db-update/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both forms are removed, or the archive of the first case would still lie beside the
        // unpacked database of the second.
        std::filesystem::remove_all(UserData() + "/db");
        std::filesystem::remove(UserData() + "/db.zok");
        if (c.unpacked)
            WriteNativeFile(UserData() + "/db/info.xml", "<Info/>");
        else
            WriteNativeFile(UserData() + "/db.zok", DatabaseArchive({{"info.xml", "<Info/>"}}));
        // Taken before the start, so the comparisons below also notice any extra file or folder.
        const Contents installed = FolderContents(UserData());
        BricksDownloaderHandler::BrickSets sets;
        sets.Insert(Version{3, 1, 0, 0}, String("missing.zip"));
        const RefPointer<BricksDownloaderHandler> handler = Make<BricksDownloaderHandler>(nullptr);
        handler->Start(userData.Get(), sets, false);
        // Checked before anything is pumped: the staged copy has to exist when Start returns.
        // Without this, the checks below would also pass if nothing had ever been staged.
        ASSERT_EQ(FolderContents(UserData()).count(c.staged), 1u) << "staged as the update began";
        // The failure is heard in the network's poll and asks its question there, before
        // the tick ends and lets go of what was handed over for its end.
        QElapsedTimer guard;
        guard.start();
        while (handler->GetOutcome() == BricksDownloaderHandler::Outcome::Running)
        {
            ASSERT_LT(guard.elapsed(), 30000) << "nothing happened";
            QCoreApplication::processEvents();
            SystemUpdater::Get()->Update();
            QThread::msleep(1);
        }
        EXPECT_EQ(handler->GetOutcome(), BricksDownloaderHandler::Outcome::Failed);
        // The folder is compared here, at the moment of the failure, and again after ten ticks. A
        // clean-up that comes late fails the first check, and one that disturbs the database later
        // fails the second.
        EXPECT_EQ(FolderContents(UserData()), installed);
        for (int tick = 0; tick < 10; ++tick)
            Tick();
        EXPECT_EQ(FolderContents(UserData()), installed);
    }
}

TEST_F(StartModeDownloadsTest, AnUnpackedDatabaseIsPatchedThroughAStagedCopy)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        Contents after;
    };
    service.AddFixture("geometry/p1.zip", AddingPatch("one.xml", "1"));
    // In the second case the first patch can be applied and the next file is missing, so "one.xml"
    // must not show up in the installed folder.
    const Case cases[] = {
        {"applied", {"p1.zip"}, {{"db/", ""}, {"db/info.xml", "<Info/>"}, {"db/one.xml", "1"}}},
        {"half a list leaves it as it was", {"p1.zip", "missing.zip"}, {{"db/", ""}, {"db/info.xml", "<Info/>"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes the "one.xml" that the first case adds, which would otherwise make the second
        // fail.
        std::filesystem::remove_all(UserData() + "/db");
        WriteNativeFile(UserData() + "/db/info.xml", "<Info/>");
        RunBricks(c.files, false);
        // The whole user folder is compared, so a staged copy or a replaced database left behind
        // fails the test too. That is why the outcome is not looked at.
        EXPECT_EQ(FolderContents(UserData()), c.after);
    }
}

TEST_F(StartModeDownloadsTest, AFullUpdateReplacesTheDatabaseAndTakesTheNewerPatches)
{
    // The old attribute and "gone.xml" are in the installed archive and not in the full one, so
    // they tell a replacement from a merge.
    const std::string installed = DatabaseArchive({{"info.xml", "<Info old=\"1\"/>"}, {"gone.xml", "x"}});
    WriteNativeFile(UserData() + "/db.zok", installed);
    const std::string full = DatabaseArchive({{"info.xml", "<Info/>"}});
    // A full update carries a finished "db.zok" at the top of its zip, unlike a patch with its
    // "DB/" folder and list.
    service.AddFixture("geometry/full.zip", StoredZip({{"db.zok", full}}));
    service.AddFixture("geometry/p1.zip", AddingPatch("one.xml", "1"));
    // RunBricks gives "full.zip" version 3.1 and "p1.zip" 3.2, so the patch is newer than the full
    // database and has to be applied on top of it.
    EXPECT_EQ(RunBricks({"full.zip", "p1.zip"}, true), BricksDownloaderHandler::Outcome::Succeeded);
    EXPECT_EQ(ReadDatabaseFile("info.xml"), "<Info/>");
    EXPECT_EQ(ReadDatabaseFile("gone.xml"), "<none>");
    EXPECT_EQ(ReadDatabaseFile("one.xml"), "1");
}

// A stop between the swap's two renames leaves the old database as "db-replaced"; the next
// start puts it back unless its replacement is in place and whole.
TEST_F(StartModeDownloadsTest, AStartSettlesASwapThatAStopCutShort)
{
    // The two archives differ in "info.xml", so their bytes show which one ended up in place.
    const std::string old = DatabaseArchive({{"info.xml", "<Info old=\"1\"/>"}});
    const std::string updated = DatabaseArchive({{"info.xml", "<Info/>"}});
    // Each case gives the user folder before and after. A plain "db-replaced" is an archive set
    // aside, and "db-replaced/info.xml" makes it an unpacked database. Half of an archive and a
    // text stand for a replacement that is there but cannot be used, so finding a "db.zok" is not
    // enough to keep it.
    const struct
    {
        const char* name;
        Contents before;
        Contents after;
    } cases[] = {
        {"the archive is missing", {{"db-replaced", old}}, {{"db.zok", old}}},
        {"the archive is cut short",
         {{"db-replaced", old}, {"db.zok", updated.substr(0, updated.size() / 2)}},
         {{"db.zok", old}}},
        {"the archive is no archive", {{"db-replaced", old}, {"db.zok", "not an archive"}}, {{"db.zok", old}}},
        {"the archive is whole", {{"db-replaced", old}, {"db.zok", updated}}, {{"db.zok", updated}}},
        {"the folder is missing", {{"db-replaced/info.xml", "old"}}, {{"db/", ""}, {"db/info.xml", "old"}}},
        {"the folder is there",
         {{"db-replaced/info.xml", "old"}, {"db/info.xml", "new"}},
         {{"db/", ""}, {"db/info.xml", "new"}}},
        {"nothing was set aside", {{"db.zok", updated}}, {{"db.zok", updated}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears each name that a case may leave, be it a file or a folder; remove_all accepts a
        // name that does not exist.
        for (const char* entry : {"db", "db.zok", "db-replaced"})
            std::filesystem::remove_all(UserData() + "/" + entry);
        for (const auto& [path, bytes] : c.before)
            WriteNativeFile(UserData() + "/" + path, bytes);
        // The result is there when the call returns, so nothing is pumped and no handler is made.
        BricksDownloaderHandler::SettleInterruptedSwap(userData.Get());
        // An exact match means that "db-replaced" is gone in each case, whether it was put back or
        // dropped.
        EXPECT_EQ(FolderContents(UserData()), c.after);
    }
}

TEST_F(StartModeDownloadsTest, CollectionsAreSavedUnderTheirNamesAndAFailureEndsTheList)
{
    service.AddFixture("collections/Bags.zok", "bags");
    service.AddFixture("collections/More.zok", "more");
    struct Case
    {
        const char* name;
        std::vector<std::string> collections;
        PalettesDownloaderHandler::Outcome outcome;
        Contents saved;
    };
    // "Bags" could be fetched in the second case, but it comes after the missing "Absent" and so
    // must not be saved. "Absent" is first both as listed and by the alphabet. An empty list
    // counts as a success.
    const Case cases[] = {
        {"both", {"Bags", "More"}, PalettesDownloaderHandler::Outcome::Succeeded,
         {{"Bags.zok", "bags"}, {"More.zok", "more"}}},
        {"a missing one stops the rest", {"Absent", "Bags"}, PalettesDownloaderHandler::Outcome::Failed, {}},
        {"none", {}, PalettesDownloaderHandler::Outcome::Succeeded, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case saves into a folder of its own, such as "palettes-both", so files from an
        // earlier case cannot be mistaken for its result.
        const std::string target = folder.Child(std::string("palettes-") + c.name);
        std::filesystem::create_directories(target);
        RefPointer<Directory> palettes = OpenNativeFolder(target);
        PaletteNames offered;
        // The names are offered without an ending: "Bags" is fetched from "collections/Bags.zok"
        // and saved as "Bags.zok".
        for (const std::string& name : c.collections)
            offered.Insert(PaletteName{String(name.c_str()), Version{1, 0, 0, 0}});
        const RefPointer<PalettesDownloaderHandler> handler = Make<PalettesDownloaderHandler>(nullptr);
        handler->Start(palettes.Get(), offered);
        PumpUntil([&] { return handler->GetOutcome() != PalettesDownloaderHandler::Outcome::Running; });
        for (int tick = 0; tick < 10; ++tick)
            Tick();
        EXPECT_EQ(handler->GetOutcome(), c.outcome);
        // Compares the whole folder, so a partly saved or temporary file would fail the case as
        // well.
        EXPECT_EQ(FolderContents(target), c.saved);
    }
}

} // namespace
} // namespace VARO::Testing
