/*
 * Runs the file savers against a real temporary folder and compares the events they report and the
 * files they leave. A zip built in memory is kept in the fixture's body, wrapped as a stream and
 * handed to a saver, which then works in steps driven by MainUpdater. Observers and limits go in
 * before Start, since Start itself already reports progress. Tests about single steps tick the
 * updater by hand; the others let Run tick until the saver reports an end.
 */
#include "KIVLib/Web/ArchiveFileSaver.h"
#include "KIVLib/Web/BricksPatchFileSaver.h"
#include "KIVLib/Web/SavingFileSaver.h"

#include "Support/TemporaryFolder.h"
#include "Support/TestText.h"
#include "WebContentTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

using Contents = std::map<std::string, std::string>;

class FileSaverTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterStorageFactories(); }

    FileSaverTest()
    {
        std::filesystem::create_directories(Target());
        target = OpenNativeFolder(Target());
    }

    // The target is a child of the temporary folder, so a file that climbs out with .. lands
    // beside it, still inside the temporary folder, where a test can look for it.
    std::string Target() const { return folder.Child("target"); }

    // Starts the saver with a recording observer and ticks the main updater until it ends.
    std::vector<std::string> Run(FileSaver& saver, RecordingSaverObserver& observer)
    {
        observer.Connect(&saver);
        saver.Start();
        // The cap of 100 updates keeps a saver that reports no end from hanging the test; the
        // caller's comparison of events then fails.
        for (int tick = 0; tick < 100 && !Ended(observer); ++tick)
            MainUpdater::Get()->Update();
        return observer.events;
    }

    static bool Ended(const RecordingSaverObserver& observer)
    {
        // "progress 1 2" means still running, while "finished 0" and "failed" both count as the
        // end. rfind with position 0 matches at the start of the text alone.
        return !observer.events.empty() && observer.events.back().rfind("progress", 0) != 0;
    }

    RefPointer<ArchiveFileSaver> Archive(const std::string& bytes, bool patch)
    {
        // The member copy keeps the bytes for as long as the fixture lives, although the argument
        // is often a temporary.
        body = bytes;
        const Path stream = WrapInMemoryFile(body);
        if (patch)
            return Make<BricksPatchFileSaver>(target.Get(), stream);
        return Make<ArchiveFileSaver>(target.Get(), stream);
    }

    // Members are destroyed in reverse order: target is released before folder goes, and
    // mainThread outlasts both.
    AttachedMainThread mainThread;
    TemporaryFolder folder{"web-savers"};
    RefPointer<Directory> target;
    std::string body;
};

TEST_F(FileSaverTest, AnArchiveMergesOneFilePerTickInListingOrder)
{
    // c.xml comes first in the zip but second in the entries, so archive order does not count. The
    // folder member a/ gets no entry, which leaves two entries for three members.
    const RefPointer<ArchiveFileSaver> saver = Archive(StoredZip({{"c.xml", "C"}, {"a/", ""}, {"a/b.xml", "B"}}), false);
    RecordingSaverObserver observer;
    observer.Connect(saver.Get());
    saver->Start();
    EXPECT_EQ(observer.events, (std::vector<std::string>{"progress 0 1", "progress 0 2"}));
    ASSERT_EQ(saver->GetEntries().GetSize(), 2u);
    EXPECT_EQ(ToStd(String().Join(u'/', saver->GetEntries()[0].second)), "a/b.xml");
    EXPECT_EQ(saver->GetEntries()[0].first, ArchiveFileSaver::Copy);
    EXPECT_EQ(ToStd(String().Join(u'/', saver->GetEntries()[1].second)), "c.xml");

    // One update brings one file, and a/ appears along with a/b.xml. The third update leaves room
    // for the end to be reported.
    MainUpdater::Get()->Update();
    EXPECT_EQ(FolderContents(Target()), (Contents{{"a/", ""}, {"a/b.xml", "B"}}));
    MainUpdater::Get()->Update();
    MainUpdater::Get()->Update();
    EXPECT_EQ(observer.events, (std::vector<std::string>{"progress 0 1", "progress 0 2", "progress 1 2",
                                                         "progress 2 2", "finished 0"}));
    EXPECT_EQ(FolderContents(Target()), (Contents{{"a/", ""}, {"a/b.xml", "B"}, {"c.xml", "C"}}));
}

TEST_F(FileSaverTest, APatchAddsOverwritesAndRemovesAsItsListSays)
{
    WriteNativeFile(Target() + "/o.xml", "old");
    WriteNativeFile(Target() + "/r.xml", "gone");
    WriteNativeFile(Target() + "/keep.xml", "kept");
    // One file to add, one to overwrite and two to remove make the total of 4 in the events.
    // absent.xml counts as a step although there is nothing to remove, and does not fail the
    // patch.
    const std::string list = R"(<update version="2"><remove><file path="r.xml"/><file path="absent.xml"/></remove>
        <overwrite><file path="o.xml"/></overwrite><add><file path="sub/n.xml"/></add></update>)";
    // Listed paths are relative to DB, so sub/n.xml is read from DB/sub/n.xml. Neither the
    // unlisted member under DB nor the one outside it may reach the target.
    const RefPointer<ArchiveFileSaver> saver =
        Archive(StoredZip({{"DB/update.xml", list}, {"DB/sub/n.xml", "new"}, {"DB/o.xml", "newer"},
                           {"DB/unlisted.xml", "x"}, {"outside.xml", "x"}}),
                true);
    RecordingSaverObserver observer;
    observer.Connect(saver.Get());
    saver->Start();
    std::vector<Contents> afterEachTick;
    for (int tick = 0; tick < 5; ++tick)
    {
        MainUpdater::Get()->Update();
        afterEachTick.push_back(FolderContents(Target()));
    }
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"progress 0 1", "progress 0 4", "progress 1 4", "progress 2 4",
                                        "progress 3 4", "progress 4 4", "finished 0"}));
    // The expected states build on each other: add, overwrite, remove, the reverse of the order in
    // the list. The last two equal the third, because removing absent.xml and ending change no
    // file.
    const Contents start{{"keep.xml", "kept"}, {"o.xml", "old"}, {"r.xml", "gone"}};
    Contents added = start;
    added["sub/"] = "";
    added["sub/n.xml"] = "new";
    Contents overwritten = added;
    overwritten["o.xml"] = "newer";
    Contents removed = overwritten;
    removed.erase("r.xml");
    EXPECT_EQ(afterEachTick, (std::vector<Contents>{added, overwritten, removed, removed, removed}));
}

TEST_F(FileSaverTest, APatchWithoutAListCopiesEverythingUnderDB)
{
    // Without DB/update.xml the members under DB are copied with that prefix dropped, so
    // DB/a/b.xml becomes a/b.xml.
    const RefPointer<ArchiveFileSaver> saver =
        Archive(StoredZip({{"DB/a/b.xml", "B"}, {"DB/c.xml", "C"}, {"outside.xml", "x"}}), true);
    RecordingSaverObserver observer;
    EXPECT_EQ(Run(*saver, observer).back(), "finished 0");
    EXPECT_EQ(FolderContents(Target()), (Contents{{"a/", ""}, {"a/b.xml", "B"}, {"c.xml", "C"}}));
}

TEST_F(FileSaverTest, AFailedCopyStopsTheMergeWithEarlierFilesKept)
{
    // A folder where the second file should go cannot be replaced by a file.
    std::filesystem::create_directories(Target() + "/b.xml");
    const RefPointer<ArchiveFileSaver> saver =
        Archive(StoredZip({{"a.xml", "A"}, {"b.xml", "B"}, {"c.xml", "C"}}), false);
    RecordingSaverObserver observer;
    // "progress 1 3" stands for a.xml. The copy of b.xml then fails, c.xml is not tried, and a.xml
    // is not rolled back.
    EXPECT_EQ(Run(*saver, observer),
              (std::vector<std::string>{"progress 0 1", "progress 0 3", "progress 1 3", "failed"}));
    EXPECT_EQ(FolderContents(Target()), (Contents{{"a.xml", "A"}, {"b.xml/", ""}}));
}

TEST_F(FileSaverTest, HostileContentFailsWithTheTargetUnchanged)
{
    // Puts a db folder in the target, so listed paths that start with db do not fail merely for
    // want of one.
    WriteNativeFile(Target() + "/db/existing.xml", "mine");
    const auto patch = [](const std::string& path) {
        // a.xml exists both under DB and at the top of the zip, so ../a.xml taken from DB would
        // find a member. The failure must come from the path, not from missing content.
        return StoredZip({{"DB/update.xml", "<update><add><file path=\"" + path + "\"/></add></update>"},
                          {"DB/a.xml", "A"}, {"a.xml", "A"}});
    };
    // Two files and ten bytes. Three one-byte files break just the first limit, and two files of
    // six bytes, 12 in sum, just the second.
    const ArchiveFileSaver::Limits tight{2, 10};
    // The archives with a bad member also hold ok.xml, which must not be copied either: content is
    // judged before the first file is written.
    const struct
    {
        const char* name;
        std::string body;
        bool patch;
        ArchiveFileSaver::Limits limits;
    } cases[] = {
        {"a member with ..", StoredZip({{"ok.xml", "A"}, {"../evil.xml", "E"}}), false, ArchiveFileSaver::DefaultLimits},
        {"an absolute member", StoredZip({{"ok.xml", "A"}, {"/evil.xml", "E"}}), false, ArchiveFileSaver::DefaultLimits},
        {"a member with an empty component", StoredZip({{"ok.xml", "A"}, {"a//evil.xml", "E"}}), false,
         ArchiveFileSaver::DefaultLimits},
        {"a member with a backslash", StoredZip({{"ok.xml", "A"}, {"a\\evil.xml", "E"}}), false,
         ArchiveFileSaver::DefaultLimits},
        {"a listed path with ..", patch("../a.xml"), true, ArchiveFileSaver::DefaultLimits},
        {"an absolute listed path", patch("/a.xml"), true, ArchiveFileSaver::DefaultLimits},
        {"a listed path with an empty component", patch("db//a.xml"), true, ArchiveFileSaver::DefaultLimits},
        {"a listed path with a backslash", patch("db\\a.xml"), true, ArchiveFileSaver::DefaultLimits},
        {"an empty listed path", patch(""), true, ArchiveFileSaver::DefaultLimits},
        {"no archive", "not an archive", false, ArchiveFileSaver::DefaultLimits},
        {"a patch without DB", StoredZip({{"a.xml", "A"}}), true, ArchiveFileSaver::DefaultLimits},
        {"an unreadable list", StoredZip({{"DB/update.xml", "<update>"}, {"DB/a.xml", "A"}}), true,
         ArchiveFileSaver::DefaultLimits},
        {"more files than allowed", StoredZip({{"a.xml", "A"}, {"b.xml", "B"}, {"c.xml", "C"}}), false, tight},
        {"more bytes than allowed", StoredZip({{"a.xml", "123456"}, {"b.xml", "123456"}}), false, tight},
    };
    const Contents before = FolderContents(Target());
    for (const auto& test : cases)
    {
        const RefPointer<ArchiveFileSaver> saver = Archive(test.body, test.patch);
        saver->SetLimits(test.limits);
        RecordingSaverObserver observer;
        EXPECT_EQ(Run(*saver, observer).back(), "failed") << test.name;
        EXPECT_EQ(FolderContents(Target()), before) << test.name;
        EXPECT_FALSE(std::filesystem::exists(folder.Child("evil.xml"))) << test.name;
        EXPECT_FALSE(std::filesystem::exists(folder.Child("a.xml"))) << test.name;
    }
}

TEST_F(FileSaverTest, ASavedFileReplacesOneOfItsNameAndAVanishedBodyFails)
{
    WriteNativeFile(Target() + "/list.xml", "old");
    body = "new";
    Path stream = WrapInMemoryFile(body);
    RecordingSaverObserver observer;
    const RefPointer<SavingFileSaver> saver = Make<SavingFileSaver>(String("list.xml"), target.Get(), stream);
    EXPECT_EQ(Run(*saver, observer), (std::vector<std::string>{"progress 0 1", "progress 1 1", "finished 1"}));
    EXPECT_EQ(FolderContents(Target()), (Contents{{"list.xml", "new"}}));

    // With the wrapped file gone the second saver has nothing to read, and it must fail without
    // leaving an empty other.xml.
    ASSERT_TRUE(stream.Remove(true));
    RecordingSaverObserver second;
    const RefPointer<SavingFileSaver> vanished = Make<SavingFileSaver>(String("other.xml"), target.Get(), stream);
    EXPECT_EQ(Run(*vanished, second).back(), "failed");
    EXPECT_EQ(FolderContents(Target()), (Contents{{"list.xml", "new"}}));
}

} // namespace
} // namespace VARO::Testing
