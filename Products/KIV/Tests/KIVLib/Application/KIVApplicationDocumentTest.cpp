/*
 * Runs the application's document operations, from saving and loading to exporting and the recent
 * models, on real files in the test's folder. The tests then check what reached the disk, the
 * scene and the recorded message boxes. A load runs on its own thread: LoadModelFile starts it or
 * refuses, and WaitForLoad must return before the scene or the report is checked. Bricks have to
 * be offered in the palette beforehand, or a load counts them as missing. Expected messages are
 * built from the short texts of kDocumentTexts followed by the box's title.
 */
#include "DocumentTestSupport.h"

#include "Base/Preferences.h"
#include "Connectivity/Scene.h"
#include "ModelIO/LDrawUnits.h"
#include "ModelIO/ModelSaverLDraw.h"
#include "ModelIO/ModelSaverQBZML4.h"
#include "Resources/SimpleSound.h"
#include "Storage/File.h"
#include "Storage/ReadFileToAString.h"
#include "Support/StoredModelSupport.h"

#include "../Tools/TestSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

namespace VARO {
namespace {

using namespace Testing;

// Physics whose loading-thread start waits until the test opens the gate.
class DocumentGatedPhysics : public FakeBrickPhysics
{
public:
    // The gate is open by default, so tests that leave it alone pass straight through. While it is
    // closed the loading thread stays here, and the load counts as running for as long as the test
    // needs.
    void OnStartup() override
    {
        while (closed.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Atomic because the test's thread sets it while the loading thread polls it.
    std::atomic<bool> closed{false};
};

// A file that cannot be opened gives an empty string, so a test notices it through the content it
// then fails to find.
std::string ReadNative(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The name of the archive's first local entry.
std::string FirstMemberName(const std::string& archive)
{
    // A ZIP local file header has 30 fixed bytes, starts with this signature, and is followed
    // directly by the entry's name. Anything shorter or different gives an empty name.
    if (archive.size() < 30 || archive.compare(0, 4, "PK\x03\x04") != 0)
        return std::string();
    // The length is a little-endian 16-bit value at bytes 26 and 27. The casts keep a byte above
    // 127 from turning negative, and the shift binds tighter than the or. For "IMAGE100.PNG" the
    // bytes 12 and 0 give 12.
    const std::size_t length =
        static_cast<unsigned char>(archive[26]) | static_cast<unsigned char>(archive[27]) << 8;
    return archive.substr(30, length);
}

// The caller must make sure that at + 3 lies inside the bytes, as nothing is checked here. The
// bytes 0, 0, 0, 128 give 128.
u32 BigEndian(const AString& bytes, u32 at)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.GetData());
    return u32(data[at]) << 24 | u32(data[at + 1]) << 16 | u32(data[at + 2]) << 8 | u32(data[at + 3]);
}

class KIVApplicationDocumentTest : public DocumentFixture<DocumentGatedPhysics>
{
protected:
    KIVApplicationDocumentTest() : DocumentFixture("appdocument") {}

    // The saved model read back, through the archive's model member when it is a QBZ file.
    RefPointer<StorageScene2> ReadBack(const std::string& native)
    {
        // The model is created here and returned even when loading fails, so callers get an empty
        // model and not a null pointer; the failed expectation still marks the test.
        RefPointer<StorageScene2> model = Make<StorageScene2>();
        EXPECT_TRUE(KIVUtilities::Get()->LoadModel(PathOf(native), model.Get(), database.Get(), false));
        return model;
    }

    // A model file of two 2x4 bricks, one of them stored where no model can hold it.
    std::string WriteModelWithAFarBrick()
    {
        // The last three numbers of a transformation are the position: the first brick stands at
        // the origin, the second at x = 1e20. With major version 5 the file opens without the
        // older-model question, so the report on the far brick is the one message a load shows.
        const std::string file = Native("models/far.qbzml");
        std::ofstream(file)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QBZML versionMajor=\"5\" versionMinor=\"0\">"
               "<Bricks><Brick refID=\"0\" designID=\"3001\"><Part refID=\"10\" designID=\"3001\" "
               "materials=\"21\"><Bone refID=\"20\" transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\"/></Part>"
               "</Brick><Brick refID=\"1\" designID=\"3001\"><Part refID=\"11\" designID=\"3001\" "
               "materials=\"21\"><Bone refID=\"21\" transformation=\"1,0,0,0,1,0,0,0,1,1e20,0,0\"/>"
               "</Part></Brick></Bricks></QBZML>\n";
        return file;
    }

    // A 2x4 brick in the palette and the shipped LDraw mapping in the resources folder,
    // where it lies beside the assets.
    void PrepareLDrawLoad()
    {
        // One offered brick is enough for several stored ones of its design: a test below loads
        // two 3001 bricks after this call.
        StoredModelBuilder builder(database.Get());
        const RefPointer<StorageScene2> offered = Make<StorageScene2>();
        builder.Add(*offered, 3001, Matrix3D());
        OfferInPalette(*offered);
        // SetUp does not create this folder. Call the method once per test, since copy_file throws
        // when the target already exists, and call it before a test writes a mapping of its own
        // over the copy.
        std::filesystem::create_directories(Native("resources"));
        std::filesystem::copy_file(std::filesystem::path(KIVMAKER_SHIPPED_ASSETS).parent_path() / "ldraw.xml",
                                   Native("resources/ldraw.xml"));
    }
};

TEST_F(KIVApplicationDocumentTest, SavingAsQBZWritesThumbnailThenModelAndMakesTheFileTheDocument)
{
    BuildOneBrickModel();
    // A brand other than the palette's KIVBrand, so the value read back from the file shows that
    // the application's brand was saved.
    application->SetBrand(QuorvikBrand);
    // The name has no extension; type 0 completes it to house.qbz.
    panels.Choose(Native("models/house"), 0);

    ASSERT_TRUE(application->SaveDocumentAs());

    const std::string saved = Native("models/house.qbz");
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(FirstMemberName(ReadNative(saved)), "IMAGE100.PNG");
    // The saved archive is opened as a directory, and its members are reached like files in a
    // folder.
    const RefPointer<Directory> archive = PathOf(saved).OpenDirectory(false);
    ASSERT_TRUE(archive);
    AString picture;
    ASSERT_TRUE(ReadFileToAString(archive->OpenFile(String("IMAGE100.PNG"), ModeRead, false, nullptr).Get(),
                                  picture));
    // A PNG begins with an 8-byte signature and the 8-byte head of its first chunk, then the width
    // at byte 16 and the height at byte 20. Together that makes the 24 bytes required before they
    // are read.
    ASSERT_GE(picture.GetLength(), 24u);
    EXPECT_EQ(BigEndian(picture, 16), 128u);
    EXPECT_EQ(BigEndian(picture, 20), 128u);
    EXPECT_TRUE(archive->FileExists(String("IMAGE100.QBZML")));

    const RefPointer<StorageScene2> model = ReadBack(saved);
    // Must hold before the lines below index from the end, because count - 3 would wrap around for
    // an unsigned count under 3. Counting from the end leaves room for other metas ahead of these
    // three.
    ASSERT_GE(model->metas.GetSize(), 3u);
    const u32 count = model->metas.GetSize();
    EXPECT_EQ(ToStd(model->metas[count - 3].name), "Application");
    EXPECT_EQ(ToStd(model->metas[count - 2].name), "Brand");
    EXPECT_EQ(ToStd(model->metas[count - 2].attributes[0].value), "Quorvik");
    EXPECT_EQ(ToStd(model->metas[count - 1].name), "BrickSet");
    EXPECT_EQ(model->bricks.GetSize(), 1u);

    EXPECT_EQ(ToStd(application->GetDocumentName()), "house");
    EXPECT_FALSE(view->IsModified());
    ASSERT_FALSE(application->GetRecentModels().IsEmpty());
    EXPECT_EQ(ToStd(application->GetRecentModels()[0]), ToStd(PathOf(saved).GetString(true)));
    EXPECT_TRUE(application->messages.empty());
}

TEST_F(KIVApplicationDocumentTest, TheChosenTypeCompletesTheNameCaseSensitively)
{
    // `type` is the index of the chosen file type and `format` the index expected back. The ending
    // must match exactly: house.QBZ does not count as .qbz and becomes house.QBZ.qbz. A name that
    // is nothing but an extension is refused, marked here by a null `expected`.
    const struct
    {
        const char* chosen;
        int type;
        const char* expected;
        int format;
    } cases[] = {
        {"house", 0, "house.qbz", 0},
        {"house.qbz", 0, "house.qbz", 0},
        {"house.QBZ", 0, "house.QBZ.qbz", 0},
        {"house", 3, "house.qbzml", 3},
        {"house.ldr", 2, "house.ldr", 2},
        {".qbz", 0, nullptr, -1},
        {".ldr", 2, nullptr, -1},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.chosen);
        alerts.messages.clear();
        // CompleteSavePath changes the path in place, so a fresh one is built for each case.
        Path path = PathOf(Native("models/") + test.chosen);
        int format = -1;
        const bool completed =
            application->CompleteSavePath(path, test.type, application->GetImportExportFileTypes(), format);
        EXPECT_EQ(completed, test.expected != nullptr);
        if (test.expected)
        {
            EXPECT_EQ(ToStd(path.GetName()), test.expected);
            EXPECT_EQ(format, test.format);
        }
        else
        {
            // An empty name is reported through the native alert and not through the application's
            // message box, hence the other recorder.
            EXPECT_EQ(alerts.messages, std::vector<std::string>{"empty name"});
        }
    }
    // Without a list of types no format can be picked. `format` starts at 0, a valid index, so the
    // check proves that the call wrote kNoFormatChosen into it.
    Path anyType = PathOf(Native("models/house"));
    int format = 0;
    EXPECT_TRUE(application->CompleteSavePath(anyType, 0, BasicArray<Pair<String, String>>(), format));
    EXPECT_EQ(format, KIVApplication::kNoFormatChosen);
}

TEST_F(KIVApplicationDocumentTest, UntitledNamesStartWithoutANumberThenCountFromOne)
{
    // The text is "Untitled %s". The first document has no number and no trailing blank either;
    // the next two fill in 1 and 2. GetDocumentName stays empty for all three, since none has been
    // saved.
    std::vector<std::string> names;
    for (int run = 0; run < 3; ++run)
    {
        ASSERT_TRUE(application->NewDocument());
        names.push_back(DocumentName());
        EXPECT_EQ(ToStd(application->GetDocumentName()), "");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Untitled", "Untitled 1", "Untitled 2"}));
}

TEST_F(KIVApplicationDocumentTest, ASavedModelLoadsBackOnTheLoadingThread)
{
    BuildOneBrickModel();
    const std::string saved = Native("models/house.qbz");
    ASSERT_TRUE(application->SaveModelToPath(PathOf(saved), KIVApplication::kNoFormatChosen));
    // Empties the scene after saving, so the brick found at the end must have come from the file.
    ASSERT_TRUE(application->NewDocument());
    ASSERT_TRUE(view->Empty());
    // Saving has already entered the file in the recent models. The list is emptied, so the single
    // entry checked below comes from the load. It is copied first because RemoveRecentModels
    // changes the list that GetRecentModels returns.
    const BasicArray<String> saves = application->GetRecentModels();
    application->RemoveRecentModels(saves);

    const Path path = PathOf(saved);
    ASSERT_TRUE(application->LoadModelFile(&path));
    EXPECT_TRUE(application->IsLoadRunning());
    ASSERT_TRUE(WaitForLoad());

    EXPECT_EQ(scene->GetBricks().GetSize(), 1u);
    EXPECT_EQ(DocumentName(), "house.qbz");
    EXPECT_FALSE(view->IsModified());
    ASSERT_EQ(application->GetRecentModels().GetSize(), 1u);
    EXPECT_EQ(ToStd(application->GetRecentModels()[0]), ToStd(path.GetString(true)));
    EXPECT_TRUE(application->messages.empty()) << "nothing missing, nothing to report";
}

TEST_F(KIVApplicationDocumentTest, AnAbortedLoadLeavesTheModelUntitledAndRefusesASecondOpen)
{
    BuildOneBrickModel();
    const std::string saved = Native("models/house.qbz");
    ASSERT_TRUE(application->SaveModelToPath(PathOf(saved), KIVApplication::kNoFormatChosen));
    const u32 recent = application->GetRecentModels().GetSize();
    // The model is on disk already; clearing the flag keeps a question about saving out of the
    // load.
    view->SetModified(false);
    // Closed before the load starts, so the load is certain to be still running while the next
    // three calls are refused.
    physics->closed.store(true);

    const Path path = PathOf(saved);
    ASSERT_TRUE(application->LoadModelFile(&path));
    EXPECT_FALSE(application->LoadModelFile(&path)) << "a second load while one runs";
    EXPECT_FALSE(application->OpenStoredModel(path, Make<StorageScene2>().Get()));
    // An import asked for meanwhile leaves the running load to the handler that started it.
    EXPECT_FALSE(application->ImportModelFromPath(path, nullptr));
    // Aborted while the gate is still closed. Opened first, the load could finish before the abort
    // reached it.
    view->AbortLoad();
    physics->closed.store(false);
    ASSERT_TRUE(WaitForLoad());

    EXPECT_EQ(ToStd(application->GetDocumentName()), "");
    // A document path without a directory is how these tests recognise an untitled model.
    EXPECT_FALSE(application->GetDocumentPath().GetDirectory());
    EXPECT_EQ(application->GetRecentModels().GetSize(), recent);
    EXPECT_TRUE(application->messages.empty()) << "an aborted load shows no report";
}

TEST_F(KIVApplicationDocumentTest, AnOlderModelFileAsksAndOpensUntitledAndModified)
{
    StoredModelBuilder builder(database.Get());
    const RefPointer<StorageScene2> old = Make<StorageScene2>();
    builder.Add(*old, 3001, Matrix3D());
    OfferInPalette(*old);
    const std::string file = Native("models/old.qbzml");
    // This saver writes major version 4, which makes the load ask before it goes on.
    ASSERT_TRUE(Make<ModelSaverQBZML4>()->Save(PathOf(file), *old));

    const Path path = PathOf(file);
    // Answering 1 declines, so LoadModelFile returns false and starts no load. The second call
    // with 0 goes on. The messages are not cleared in between, which is why the question is
    // expected twice.
    application->answer = 1;
    EXPECT_FALSE(application->LoadModelFile(&path)) << "answered no";
    EXPECT_FALSE(application->IsLoadRunning());
    application->answer = 0;
    ASSERT_TRUE(application->LoadModelFile(&path));
    ASSERT_TRUE(WaitForLoad());

    EXPECT_EQ(application->messages,
              (std::vector<std::string>{"old model / Warning", "old model / Warning"}));
    EXPECT_EQ(scene->GetBricks().GetSize(), 1u);
    EXPECT_FALSE(application->GetDocumentPath().GetDirectory());
    EXPECT_TRUE(view->IsModified());
    EXPECT_TRUE(application->GetRecentModels().IsEmpty());
}

// Open offers LDraw files beside its own: one opens without the older-model question, as an
// untitled model that is saved anew; text that no reader takes is still reported as damaged.
TEST_F(KIVApplicationDocumentTest, AnLDrawFileOpensUntitledAndTextNoReaderTakesIsReported)
{
    PrepareLDrawLoad();
    const std::string ldraw = Native("models/bricks.ldr");
    // A line starting with 1 places a part: colour, position x y z, nine matrix numbers and the
    // part's file. The y axis points down in LDraw and a brick is 24 units high, so y = -24 puts
    // the second brick on top of the first.
    std::ofstream(ldraw) << "0 Two bricks\n"
                            "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                            "1 4 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\n";
    const std::string junk = Native("models/junk.ldr");
    std::ofstream(junk) << "this is no model at all\n";

    const Path junkPath = PathOf(junk);
    EXPECT_FALSE(application->LoadModelFile(&junkPath));
    EXPECT_FALSE(application->IsLoadRunning());
    ASSERT_EQ(application->messages.size(), 1u) << "one report, and no older-model question";
    EXPECT_NE(application->messages[0].find("PARSER_LOADFILEERROR"), std::string::npos)
        << application->messages[0];

    application->messages.clear();
    const Path path = PathOf(ldraw);
    ASSERT_TRUE(application->LoadModelFile(&path));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(application->messages, std::vector<std::string>{});
    EXPECT_EQ(scene->GetBricks().GetSize(), 2u);
    EXPECT_FALSE(application->GetDocumentPath().GetDirectory()) << "untitled";
    EXPECT_TRUE(application->GetRecentModels().IsEmpty());
}

// A file with nothing in it is damaged: refused with the alert, never opened as an empty
// model, and kept out of the recent models.
TEST_F(KIVApplicationDocumentTest, AnEmptyModelFileIsRefusedAsDamagedAndNotRemembered)
{
    for (const char* name : {"models/empty.qbz", "models/empty.qbzml"})
    {
        SCOPED_TRACE(name);
        application->messages.clear();
        // Opening the stream is what creates the file; nothing is written, so it has a length of
        // zero.
        std::ofstream(Native(name)).flush();
        const Path path = PathOf(Native(name));
        EXPECT_FALSE(application->LoadModelFile(&path));
        EXPECT_FALSE(application->IsLoadRunning());
        ASSERT_EQ(application->messages.size(), 1u);
        EXPECT_NE(application->messages[0].find("PARSER_LOADFILEERROR"), std::string::npos)
            << application->messages[0];
        EXPECT_TRUE(application->GetRecentModels().IsEmpty());
        EXPECT_FALSE(application->GetDocumentPath().GetDirectory()) << "untitled";
    }
}

// A read on another thread (the command line's, while the program starts) reports on the main
// thread exactly what File > Open reports, and a file that cannot be opened says so: it is
// not called damaged.
TEST_F(KIVApplicationDocumentTest, AReadElsewhereReportsWhatFileOpenReportsWithTheTrueReason)
{
    std::ofstream(Native("models/empty.qbz")).flush();
    std::ofstream(Native("models/junk.qbz")) << "this is no model at all\n";
    std::filesystem::create_directories(Native("models/folder.qbz"));
    // The first two names cannot be opened as files, one being absent and the other a folder, and
    // give the path reason. The last two can be opened but hold no model, and give the parser
    // reason.
    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        {"models/missing.qbz", "PATH_LOADFILEERROR"},
        {"models/folder.qbz", "PATH_LOADFILEERROR"},
        {"models/empty.qbz", "PARSER_LOADFILEERROR"},
        {"models/junk.qbz", "PARSER_LOADFILEERROR"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        const Path path = PathOf(Native(entry.name));
        application->messages.clear();
        EXPECT_FALSE(application->LoadModelFile(&path));
        // Copied before the list is cleared, so the second way of reading can be compared with the
        // very messages of the first.
        const std::vector<std::string> opened = application->messages;
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_NE(opened[0].find(entry.reason), std::string::npos) << opened[0];

        application->messages.clear();
        // launch::async forces a thread of its own, and get() waits for its result. ReadModelFile
        // is called without an application object and shows nothing; the result carries the
        // failure back to this thread, where ReportModelFileRead shows it.
        const KIVApplication::ModelFileRead read =
            std::async(std::launch::async, &KIVApplication::ReadModelFile, path, database.Get()).get();
        EXPECT_EQ(read.model, nullptr);
        EXPECT_FALSE(read.oldFormat);
        application->ReportModelFileRead(read);
        EXPECT_EQ(application->messages, opened);
    }
}

TEST_F(KIVApplicationDocumentTest, TheLoadReportCountsMissingAndUnplaceableBricks)
{
    // A count of one uses the singular text and a larger one the plural with its number; zero is
    // left out. The parts are joined by commas with "and" before the last, and "cut short" follows
    // in a paragraph of its own. Misplaced bricks are taken out of leftOut: 3 left out with 2
    // misplaced reads "one left out and 2 misplaced". They are also limited by it: 2 left out with
    // 5 misplaced reads "2 misplaced".
    const struct
    {
        u32 missing;
        u32 unplaceable;
        u32 leftOut;
        bool truncated;
        const char* expected;
        // The defaults let the shorter rows stop after `expected` and still count zero here.
        u32 misplaced = 0;
        u32 reposed = 0;
        u32 printed = 0;
        u32 defaultColoured = 0;
    } cases[] = {
        {1, 0, 0, false, "one missing / Warning"},
        {3, 2, 0, false, "3 missing and 2 unplaceable / Warning"},
        {0, 1, 0, false, "one unplaceable / Warning"},
        {2, 1, 0, false, "2 missing and one unplaceable / Warning"},
        {0, 0, 1, false, "one left out / Warning"},
        {2, 1, 4, false, "2 missing, one unplaceable and 4 left out / Warning"},
        {0, 0, 0, true, "cut short / Warning"},
        {0, 0, 2, true, "2 left out\n\ncut short / Warning"},
        {0, 0, 0, false, nullptr},
        // Bricks left out for where they stood are among those left out, and say so.
        {0, 0, 1, false, "one misplaced / Warning", 1},
        {1, 0, 3, false, "one missing, one left out and 2 misplaced / Warning", 2},
        {0, 0, 2, false, "2 misplaced / Warning", 5},
        // Parts moved into a pose their joints allow were kept, and are said apart.
        {0, 0, 0, false, "one reposed / Warning", 0, 1},
        {1, 0, 2, true, "one missing, 2 left out and 3 reposed\n\ncut short / Warning", 0, 3},
        // Printed parts opened without their print, and parts opened in the default colour.
        {0, 0, 0, false, "one printed / Warning", 0, 0, 1},
        {0, 0, 1, false, "one left out, 2 printed and 3 in grey / Warning", 0, 0, 2, 3},
        {0, 0, 0, false, "one in grey / Warning", 0, 0, 0, 1},
    };
    for (const auto& test : cases)
    {
        application->messages.clear();
        ModelLoadCounts counts;
        counts.missingBricks = test.missing;
        counts.unplaceableBricks = test.unplaceable;
        counts.leftOut = test.leftOut;
        counts.truncated = test.truncated;
        counts.misplacedBricks = test.misplaced;
        counts.reposedParts = test.reposed;
        counts.printedParts = test.printed;
        counts.defaultColouredParts = test.defaultColoured;
        // The counts are handed over directly, so the wording is tested without any file or load.
        application->ShowLoadReport(counts);
        EXPECT_EQ(application->messages,
                  test.expected ? std::vector<std::string>{test.expected} : std::vector<std::string>{})
            << test.missing << ' ' << test.unplaceable << ' ' << test.leftOut << ' ' << test.truncated;
    }
}

// A brick stored where no model can hold it is left out, and the report says why, whether
// the file is read as the current format or by trying the formats (as older files are).
TEST_F(KIVApplicationDocumentTest, BricksLeftOutForWhereTheyStoodAreReportedSo)
{
    // The palette offers the design of both stored bricks, so the far one is left out for its
    // position and is not reported as missing.
    StoredModelBuilder builder(database.Get());
    const RefPointer<StorageScene2> offered = Make<StorageScene2>();
    builder.Add(*offered, 3001, Matrix3D());
    OfferInPalette(*offered);
    const Path path = PathOf(WriteModelWithAFarBrick());
    ASSERT_TRUE(application->LoadModelFile(&path));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(scene->GetBricks().GetSize(), 1u);
    EXPECT_EQ(application->messages, std::vector<std::string>{"one misplaced / Warning"});

    // Empties the scene, so the single brick counted after the second load is not left from the
    // first. The messages are cleared afterwards to keep the two reports apart.
    ASSERT_TRUE(application->NewDocument());
    application->messages.clear();
    ASSERT_TRUE(application->LoadOldModelFile(path));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(scene->GetBricks().GetSize(), 1u);
    EXPECT_EQ(application->messages, std::vector<std::string>{"one misplaced / Warning"});
}

// What the LDraw reader leaves out of a file reaches the load's report; the rest loads.
TEST_F(KIVApplicationDocumentTest, PartsAnLDrawFileLeavesOutAreReportedAfterItLoads)
{
    PrepareLDrawLoad();
    const std::string ldraw = Native("models/some.ldr");
    // The second line names a part that the mapping has no entry for. It is counted as left out
    // and not as missing, and does not stop the first brick from loading.
    std::ofstream(ldraw) << "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                            "1 4 0 -24 0 1 0 0 0 1 0 0 0 1 nosuchpart.dat\n";
    const Path path = PathOf(ldraw);
    ASSERT_TRUE(application->LoadModelFile(&path));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(application->messages, std::vector<std::string>{"one left out / Warning"});
    EXPECT_EQ(scene->GetBricks().GetSize(), 1u);
}

// A file read ahead as the command line's is and the same file opened with File > Open get one
// report: the counts travel with the read model to the load that reports them. The LDraw file
// holds a brick the palette has, a part no mapping names, an assembly the library lacks whose
// arm is turned across its hinge, the brick printed, and the brick in LDraw's main colour; the
// other file a brick stored where no model can hold it.
TEST_F(KIVApplicationDocumentTest, BothWaysOfOpeningAFileReportTheSameCounts)
{
    PrepareLDrawLoad();
    // Opening the stream truncates the copied mapping, so these few entries replace it. Colours 4
    // and 71 both lead to material 21, while 16 has no entry. The assembly's arm may turn about
    // the x axis between -1 and 1.
    std::ofstream(Native("resources/ldraw.xml"))
        << R"(<?xml version="1.0"?><LDrawMapping versionMajor="1" versionMinor="0">
            <Material ldraw="4" varo="21"/><Material ldraw="71" varo="21"/>
            <Brick ldraw="3001.dat" varo="3001"/><Brick ldraw="base.dat" varo="101"/>
            <Brick ldraw="arm.dat" varo="102"/>
            <Transformation ldraw="3001.dat"/><Transformation ldraw="base.dat"/>
            <Transformation ldraw="arm.dat"/>
            <Assembly ldraw="posable.dat" varo="200">
              <Part ldraw="base.dat" color="4" m3="1" m7="1" m11="1"/>
              <Part ldraw="arm.dat" color="4" m3="1" m7="1" m11="1"
                    on="0" jx="0" jy="0" jz="0" ax="1" ay="0" az="0" min="-1" max="1"/>
            </Assembly></LDrawMapping>)";
    // Six lines make five reported results and three bricks. The first loads normally,
    // nosuchpart.dat is left out, 3001p01.dat loads as 3001 without its print, and the line in
    // colour 16 loads in grey. The last two form the assembly, which the library lacks: one
    // missing. Its arm is turned a quarter about the y axis, a pose that the hinge about x does
    // not allow: one reposed.
    std::ofstream(Native("models/report.ldr")) << "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                                  "1 4 0 -24 0 1 0 0 0 1 0 0 0 1 nosuchpart.dat\n"
                                                  "1 4 0 -48 0 1 0 0 0 1 0 0 0 1 3001p01.dat\n"
                                                  "1 16 0 -72 0 1 0 0 0 1 0 0 0 1 3001.dat\n"
                                                  "1 4 200 0 0 1 0 0 0 1 0 0 0 1 base.dat\n"
                                                  "1 4 200 0 0 0 0 1 0 1 0 -1 0 0 arm.dat\n";
    // The returned path is not needed, since the table below names the same file.
    WriteModelWithAFarBrick();
    const struct
    {
        const char* file;
        const char* report;
        u32 bricks;
    } cases[] = {
        {"models/report.ldr", "one missing, one left out, one reposed, one printed and one in grey / Warning",
         3},
        {"models/far.qbzml", "one misplaced / Warning", 1},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.file);
        const Path path = PathOf(Native(test.file));
        const std::vector<std::string> expected{test.report};

        // The command line: the file is read ahead on a thread of its own, then opened.
        application->messages.clear();
        // LoadModelFile follows at once with the same path and database in use, without waiting
        // here for the read to finish.
        application->ReadModelFileAhead(path, database.Get());
        ASSERT_TRUE(application->LoadModelFile(&path));
        ASSERT_TRUE(WaitForLoad());
        EXPECT_EQ(application->messages, expected) << "the command line";

        // The model is let go without the question whether to save it.
        view->SetModified(false);
        ASSERT_TRUE(application->NewDocument());
        application->messages.clear();
        ASSERT_TRUE(application->LoadModelFile(&path));
        ASSERT_TRUE(WaitForLoad());
        EXPECT_EQ(application->messages, expected) << "File > Open";
        // Checked after the second load. NewDocument emptied the scene in between, so bricks of
        // the first load are not counted along.
        EXPECT_EQ(scene->GetBricks().GetSize(), test.bricks);
        view->SetModified(false);
        ASSERT_TRUE(application->NewDocument());
    }
}

// Every part file of the shipped assemblies, named alone and far from the others, is one
// part left out; the brick beside them loads.
TEST_F(KIVApplicationDocumentTest, LoneAssemblyPartsOfTheShippedMappingAreReported)
{
    PrepareLDrawLoad();
    std::ifstream mappingFile(Native("resources/ldraw.xml"));
    const std::string mapping((std::istreambuf_iterator<char>(mappingFile)),
                              std::istreambuf_iterator<char>());
    // A set, because a part that appears in several assemblies must be written and counted once.
    std::set<std::string> names;
    // In this regex grammar [^] matches any character, line breaks included. The lazy *? stops at
    // the first closing tag, so each match covers one assembly and does not run on to the last one
    // in the file.
    const std::regex assembly("<Assembly[^]*?</Assembly>");
    const std::regex part("<Part ldraw=\"([^\"]+)\"");
    for (std::sregex_iterator found(mapping.begin(), mapping.end(), assembly), end; found != end; ++found)
    {
        const std::string text = found->str();
        for (std::sregex_iterator member(text.begin(), text.end(), part); member != end; ++member)
            names.insert((*member)[1].str());
    }
    // The figures, joints, wheels and windows, and the wire.
    ASSERT_EQ(names.size(), 29u);
    std::ofstream ldraw(Native("models/lone.ldr"));
    ldraw << "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";
    int x = 0;
    // x grows before it is written, so the 29 parts stand at 2000, 4000 and so on up to 58000,
    // away from the brick at 0. With such gaps no two of them can be taken for one assembly.
    for (const std::string& name : names)
        ldraw << "1 4 " << (x += 2000) << " 0 0 1 0 0 0 1 0 0 0 1 " << name << "\n";
    // Closed before the load, as lines still in the stream's buffer would not be in the file yet.
    ldraw.close();
    const Path path = PathOf(Native("models/lone.ldr"));
    ASSERT_TRUE(application->LoadModelFile(&path));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(application->messages, std::vector<std::string>{"29 only in larger bricks / Warning"});
    EXPECT_EQ(scene->GetBricks().GetSize(), 1u);
}

// A lone part of an assembly written under an older name or another mould's is reported as
// under its current one: the library has its design, only inside a larger brick.
TEST_F(KIVApplicationDocumentTest, LonePartsUnderOlderNamesAreReportedAsUnderTheirOwn)
{
    PrepareLDrawLoad();
    // Eleven names, written without their ending, which the loop adds. The report must count all
    // of them as parts of larger bricks; a name the reader did not recognise would show up as left
    // out instead.
    const char* const names[] = {"970", "982", "9326", "96",    "123",  "297",
                                 "298", "732", "4601", "3829b", "3816b"};
    std::ofstream ldraw(Native("models/older.ldr"));
    ldraw << "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";
    int x = 0;
    for (const char* name : names)
        ldraw << "1 4 " << (x += 2000) << " 0 0 1 0 0 0 1 0 0 0 1 " << name << ".dat\n";
    ldraw.close();
    const Path path = PathOf(Native("models/older.ldr"));
    ASSERT_TRUE(application->LoadModelFile(&path));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(application->messages, std::vector<std::string>{"11 only in larger bricks / Warning"});
    EXPECT_EQ(scene->GetBricks().GetSize(), 1u);
}

// An LDraw export writes every part: a brick whose material has no LDraw colour is written
// in the fallback colour, and the user is told once per export how many were.
TEST_F(KIVApplicationDocumentTest, AnLDrawExportWritesUnknownMaterialsInTheFallbackColourAndSaysSo)
{
    PrepareLDrawLoad();
    // Stands for a material without an LDraw colour in the mapping.
    constexpr u32 UnknownMaterial = 987654;
    // Used from the front: one brick gets the unknown material alone, four bricks get it three
    // times beside one red. That gives the 1 and 3 fallback lines expected below.
    const u32 materials[] = {UnknownMaterial, SmallLibrary::kRed, UnknownMaterial, UnknownMaterial};
    const struct
    {
        u32 bricks;
        const char* expected;
        u32 fallbackLines;
    } cases[] = {{2, nullptr, 0}, {1, "one grey / Warning", 1}, {4, "3 grey / Warning", 3}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.bricks);
        // The view is kept for all cases, so the bricks of the previous one have to go first.
        scene->Clear();
        for (u32 i = 0; i < test.bricks; ++i)
        {
            // The first case leaves the unknown material out.
            const u32 material = test.fallbackLines == 0 ? SmallLibrary::kRed : materials[i];
            Matrix3D place;
            place.SetTranslation(Vector3(4.0f * static_cast<float>(i), 0.0f, 0.0f));
            PutBrick(3001, place, material);
        }
        application->messages.clear();
        const std::string file = Native("models/export.ldr");
        // Index 2 is the LDraw type, the same index that the save path test pairs with house.ldr.
        // The file is written anew in each case under the same name.
        ASSERT_TRUE(application->ExportModelToPath(PathOf(file), 2));
        EXPECT_EQ(application->messages,
                  test.expected ? std::vector<std::string>{test.expected} : std::vector<std::string>{});
        std::istringstream lines(ReadNative(file));
        u32 written = 0;
        u32 fallback = 0;
        for (std::string line; std::getline(lines, line);)
        {
            // rfind with position 0 tests whether the line starts with the text. Lines of another
            // type, such as comments, are not parts and are skipped.
            if (line.rfind("1 ", 0) != 0)
                continue;
            ++written;
            // The colour is the second field. The blank after it is part of the comparison, so
            // that a longer number beginning with the same digits does not match.
            fallback +=
                line.rfind("1 " + std::to_string(LDrawUnits::DefaultColour) + " ", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(written, test.bricks) << "every part is written";
        EXPECT_EQ(fallback, test.fallbackLines);
    }
}

TEST_F(KIVApplicationDocumentTest, TheLDrawExportReportCountsFallbackColouredStraightenedAndLeftOutParts)
{
    // The three counts are independent here; none is taken out of another. They appear in the
    // order of the fields, joined as in the load report, so 2, 1 and 5 give "2 grey, one
    // straightened and 5 not written". All zero shows no box.
    const struct
    {
        u32 fallbackColoured;
        u32 restShaped;
        u32 leftOut;
        const char* expected;
    } cases[] = {
        {0, 0, 0, nullptr},
        {1, 0, 0, "one grey / Warning"},
        {0, 1, 0, "one straightened / Warning"},
        {0, 0, 1, "one not written / Warning"},
        {3, 0, 2, "3 grey and 2 not written / Warning"},
        {0, 4, 1, "4 straightened and one not written / Warning"},
        {2, 1, 5, "2 grey, one straightened and 5 not written / Warning"},
    };
    for (const auto& test : cases)
    {
        application->messages.clear();
        application->ShowLDrawExportReport(test.fallbackColoured, test.restShaped, test.leftOut);
        EXPECT_EQ(application->messages,
                  test.expected ? std::vector<std::string>{test.expected} : std::vector<std::string>{})
            << test.fallbackColoured << ' ' << test.restShaped << ' ' << test.leftOut;
    }
}

TEST_F(KIVApplicationDocumentTest, FailedSavesReportThePathAndChangeNothing)
{
    BuildOneBrickModel();
    // A folder in the file's place cannot be replaced: the write fails and the folder stays.
    std::filesystem::create_directories(Native("models/taken.qbz/inside"));
    // The two names fail at different points. No format was chosen and .txt does not name one, so
    // the first is refused without leaving a file; the second has a valid ending but a filled
    // folder in its place.
    const struct
    {
        const char* name;
    } cases[] = {{"house.txt"}, {"taken.qbz"}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        application->messages.clear();
        const Path path = PathOf(Native("models/") + test.name);
        EXPECT_FALSE(application->SaveModelToPath(path, KIVApplication::kNoFormatChosen));
        ASSERT_EQ(application->messages.size(), 1u);
        // The start of the message and the file's name are checked separately, because the full
        // path between them depends on the test's folder.
        EXPECT_EQ(application->messages[0].rfind("cannot save ", 0), 0u) << application->messages[0];
        EXPECT_NE(application->messages[0].find(test.name), std::string::npos);
        EXPECT_TRUE(view->IsModified());
        EXPECT_TRUE(application->GetRecentModels().IsEmpty());
    }
    EXPECT_FALSE(std::filesystem::exists(Native("models/house.txt")));
    EXPECT_TRUE(std::filesystem::exists(Native("models/taken.qbz/inside")));
}

TEST_F(KIVApplicationDocumentTest, ExportWritesTheChosenFormatAndLeavesTheDocumentAlone)
{
    BuildOneBrickModel();
    // Index 3 is the .qbzml type, which is added to the name.
    panels.Choose(Native("models/copy"), 3);

    ASSERT_TRUE(application->ExportModel());

    const std::string written = ReadNative(Native("models/copy.qbzml"));
    // The exported file carries major version 4, the one the older-model test has to confirm when
    // opening.
    EXPECT_NE(written.find("versionMajor=\"4\""), std::string::npos) << written.substr(0, 200);
    EXPECT_EQ(panels.titles, std::vector<std::string>{"??EXPORT??"});
    // The braces make a list holding the single value 4, not four elements. One panel was shown
    // with four types, which makes index 3 the last.
    EXPECT_EQ(panels.filterCounts, std::vector<u32>{4});
    EXPECT_TRUE(view->IsModified());
    EXPECT_FALSE(application->GetDocumentPath().GetDirectory());
    EXPECT_TRUE(application->GetRecentModels().IsEmpty());
}

TEST_F(KIVApplicationDocumentTest, RecentModelsKeepTenDistinctFilesAndStoreNoneWhenEmpty)
{
    // Counts the notifications, so the test can tell a change that was announced from a call that
    // was ignored.
    struct Heard : KIVApplicationObserver
    {
        void OnRecentModelsChanged(const Path&) override { ++count; }
        void OnBrandChanged(KIVBrands) override { ++brands; }
        int count = 0;
        int brands = 0;
    };
    const RefPointer<Heard> heard = Make<Heard>();
    heard->Connect(application.Get());
    std::vector<Path> files;
    // Eleven files for ten places, so adding the last pushes out m0. The files must exist, because
    // a path without a file is not taken into the list; their content plays no part here.
    for (int index = 0; index < 11; ++index)
    {
        const std::string native = Native("models/m" + std::to_string(index) + ".qbz");
        std::ofstream(native) << "x";
        files.push_back(PathOf(native));
        application->AddRecentModel(files.back());
    }
    // Adding m5 again moves it to the front instead of listing it twice. The order becomes m5,
    // m10, m9 and on down to m1, still ten entries.
    application->AddRecentModel(files[5]);
    application->AddRecentModel(PathOf(Native("models/missing.qbz")));

    const BasicArray<String>& recent = application->GetRecentModels();
    ASSERT_EQ(recent.GetSize(), 10u);
    EXPECT_EQ(ToStd(recent[0]), ToStd(files[5].GetString(true)));
    EXPECT_EQ(ToStd(recent[1]), ToStd(files[10].GetString(true)));
    EXPECT_EQ(ToStd(recent[9]), ToStd(files[1].GetString(true))) << "the oldest dropped out";
    // Eleven new files and the repeated one make 12; the path without a file changes nothing and
    // is not announced.
    EXPECT_EQ(heard->count, 12) << "the missing file told nobody";
    String stored;
    Preferences::Get()->GetPreference(String("RecentModels"), stored);
    const std::string joined = ToStd(stored);
    // The entries are stored in one string with # between them, so ten entries need nine
    // separators.
    EXPECT_EQ(std::count(joined.begin(), joined.end(), '#'), 9);

    // `recent` refers to the application's own list, so a copy is handed to the call that empties
    // it.
    BasicArray<String> all = recent;
    application->RemoveRecentModels(all);
    Preferences::Get()->GetPreference(String("RecentModels"), stored);
    EXPECT_EQ(ToStd(stored), "none");

    application->SetBrand(QuorvikBrand);
    // Setting the brand it already has is not announced, and the value 3 is not accepted. That
    // leaves one notification and the brand unchanged.
    application->SetBrand(QuorvikBrand);
    application->SetBrand(static_cast<KIVBrands>(3));
    EXPECT_EQ(heard->brands, 1);
    EXPECT_EQ(application->GetBrand(), QuorvikBrand);
    // The observer is local to this test, while the application lives on into TearDown.
    heard->Disconnect();
}

TEST_F(KIVApplicationDocumentTest, AFinishedLoadPlaysThePauseSoundWhileSoundsAreOn)
{
    std::filesystem::create_directories(Native("resources/Sound"));
    // Long enough to be still playing when it is checked.
    Testing::WriteWave(Native("resources/Sound/IA_pause.mp3"), 88200);
    BuildOneBrickModel();
    const std::string saved = Native("models/house.qbz");
    ASSERT_TRUE(application->SaveModelToPath(PathOf(saved), KIVApplication::kNoFormatChosen));
    // This fixture's application is not set up, so it is told of the changes here.
    Preferences::Get()->SetPreference(String("PLAYSOUND"), String("0"));
    // Changing the stored preference alone does not reach the application here; this call makes it
    // read the new value and load or skip the sound.
    application->OnPreferenceChanged(String("PLAYSOUND"));
    EXPECT_EQ(application->GetPauseSound(), nullptr) << "nothing is loaded while sounds are off";
    Preferences::Get()->SetPreference(String("PLAYSOUND"), String("1"));
    application->OnPreferenceChanged(String("PLAYSOUND"));
    ASSERT_NE(application->GetPauseSound(), nullptr);
    // The sound is loaded but silent at this point, so when it is found playing after the load,
    // the load must have started it.
    EXPECT_FALSE(application->GetPauseSound()->IsPlaying());

    const Path path = PathOf(saved);
    ASSERT_TRUE(application->LoadModelFile(&path));
    ASSERT_TRUE(WaitForLoad());
    EXPECT_TRUE(application->GetPauseSound()->IsPlaying());
}

} // namespace
} // namespace VARO
