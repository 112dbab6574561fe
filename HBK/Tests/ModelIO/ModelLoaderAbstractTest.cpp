// Reading a model file of any known format: which reader decides, and what the loader keeps.

#include "ModelIO/ModelLoaderAbstract.h"

#include "Connectivity/StorageScene2.h"
#include "LDrawTestSupport.h"
#include "Storage/File.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace ModelIOTest;
using Tree = StorageScene2;
using Loader = ModelLoaderAbstract;

const char* const Version5Model =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<QBZML versionMajor="5" versionMinor="0" name="Garage">
  <Bricks>
    <Brick refID="0" designID="3001"><Part refID="0" designID="3001" materials="21"><Bone refID="0" transformation="1,0,0,0,1,0,0,0,1,1,2,3"/></Part></Brick>
  </Bricks>
  <RigidSystems><RigidSystem><Rigid refID="0" boneRefs="0"/></RigidSystem></RigidSystems>
</QBZML>
)";

const char* const Version4Model =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<QBZML versionMajor="4" versionMinor="0">
  <Scene>
    <Model name="house"><Group refID="0"><Part refID="0" designID="3003" materialID="21" ty="1"/></Group></Model>
  </Scene>
</QBZML>
)";

const char* const LDrawModel = "0 Untitled\r\n"
                               "0 Author: someone\r\n"
                               "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
                               "1 15 25 0 0 1 0 0 0 1 0 0 0 1 3003.dat\r\n";

const char* const Prose = "Dear reader,\nthis is a letter, not a model.\n";

// The first bytes of an image file, with zero bytes among them.
AString BinaryBytes()
{
    const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,
                                   0,    0,   13,  'I', 'H',  'D',  'R',  0xff};
    return AString(bytes, sizeof bytes);
}

std::vector<u32> Designs(const Tree& tree)
{
    std::vector<u32> designs;
    for (const RefPointer<Tree::Brick>& brick : tree.bricks)
        designs.push_back(brick->designID);
    return designs;
}

class ModelLoaderAbstractTest : public LDrawTest
{
protected:
    void SetUp() override
    {
        LDrawTest::SetUp();
        UseFixtureMapping();
    }

    // Reads into a tree that holds something already, which every read must empty.
    bool Read(const AString& data, u32 options = 0)
    {
        tree = new Tree();
        tree->name = String("left over");
        tree->bricks.Append(Make<Tree::Brick>());
        return loader->Read(data, *tree, options);
    }

    bool Load(const std::string& fixture)
    {
        tree = new Tree();
        return loader->Load(FixturePath(fixture), *tree, ModelLoader::LoadSkipJoints);
    }

    void ExpectReadBy(u32 attempt)
    {
        EXPECT_EQ(loader->GetDecidingAttempt(), attempt);
        EXPECT_TRUE(loader->GetErrors().IsEmpty());
        EXPECT_EQ(loader->GetErrorFlags(), 0u);
    }

    RefPointer<Loader> loader = Make<Loader>(nullptr);
    RefPointer<Tree> tree;
};

TEST_F(ModelLoaderAbstractTest, EachFormatIsReadByItsOwnReader)
{
    ASSERT_TRUE(Read(AString(Version5Model)));
    ExpectReadBy(Loader::QBZML5Attempt);
    EXPECT_EQ(ToStd(tree->name), "Garage");
    EXPECT_EQ(Designs(*tree), std::vector<u32>{3001});
    ASSERT_EQ(tree->rigidSystems.GetSize(), 1u);

    ASSERT_TRUE(Read(AString(Version4Model)));
    ExpectReadBy(Loader::QBZML4Attempt);
    EXPECT_TRUE(tree->name.IsEmpty());
    EXPECT_EQ(Designs(*tree), std::vector<u32>{3003});

    // Version 3 renumbers the outdated design 2377; version 2 keeps its designs.
    ASSERT_TRUE(Load("QBZML3/complete.qbzml"));
    ExpectReadBy(Loader::QBZML3Attempt);
    EXPECT_EQ(Designs(*tree), (std::vector<u32>{3001, 60032, 3002}));
    ASSERT_EQ(tree->rigidSystems.GetSize(), 1u);
    EXPECT_TRUE(tree->rigidSystems[0].joints.IsEmpty()) << "the options reach the reader";

    ASSERT_TRUE(Load("QBZML2/complete.qbzml"));
    ExpectReadBy(Loader::QBZML2Attempt);
    ASSERT_FALSE(tree->bricks.IsEmpty());
    EXPECT_EQ(tree->bricks[0]->designID, 3001u);

    ASSERT_TRUE(Read(AString(LDrawModel)));
    ExpectReadBy(Loader::LDrawAttempt);
    EXPECT_EQ(Designs(*tree), (std::vector<u32>{3001, 3003}));
    ASSERT_EQ(tree->rigidSystems.GetSize(), 1u);
    EXPECT_EQ(tree->rigidSystems[0].rigids.GetSize(), 1u);
}

// One loader for every case, so each read also shows that nothing of the read before it
// is kept.
// What the reader that read the file lived with stays apart from the loader's records and
// flags, which a successful read leaves empty: a brick left out for where it stood says so.
TEST_F(ModelLoaderAbstractTest, TheAcceptedReadersRecordsAreKeptApart)
{
    std::string model = Version5Model;
    const std::string placed = "1,0,0,0,1,0,0,0,1,1,2,3";
    model.replace(model.find(placed), placed.size(), "1,0,0,0,1,0,0,0,1,1e20,2,3");
    ASSERT_TRUE(Read(AString(model.c_str())));
    ExpectReadBy(Loader::QBZML5Attempt);
    EXPECT_TRUE(tree->bricks.IsEmpty());
    EXPECT_EQ(tree->loadCounts.leftOut, 1u);
    std::vector<std::string> accepted;
    for (const RefPointer<ModelLoader::Error>& record : loader->GetAcceptedRecords())
    {
        String text;
        record->AppendDescription(text);
        accepted.push_back(text.ToUTF8().GetData());
    }
    EXPECT_EQ(accepted, std::vector<std::string>{"brickError error detail badPlacement"});
    EXPECT_EQ(Loader::CountMisplacedBricks(loader->GetAcceptedRecords()), 1u);

    // Another read starts without them; a failed one keeps none.
    ASSERT_TRUE(Read(AString(Version5Model)));
    EXPECT_TRUE(loader->GetAcceptedRecords().IsEmpty());
    ASSERT_FALSE(Read(AString("<QBZML versionMajor=\"5\" versionMinor=\"0\"/>")));
    EXPECT_TRUE(loader->GetAcceptedRecords().IsEmpty());
}

TEST_F(ModelLoaderAbstractTest, TheReaderThatDecidesGivesTheResultAndTheRecords)
{
    struct Case
    {
        std::string fixture;
        AString text;
        bool result;
        u32 attempt;
        u32 flags;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        // What a successful reader could live with is not kept.
        {"Failures/bricks-cameraref.qbzml", {}, true, Loader::QBZML5Attempt, 0, {}},
        {"Failures/no-bricks.qbzml",
         {},
         false,
         Loader::QBZML5Attempt,
         ModelLoader::contentError,
         {"unknown error detail missingBricks"}},
        {"Failures/root-not-qbzml.qbzml",
         {},
         false,
         Loader::QBZML5Attempt,
         ModelLoader::contentError,
         {"unknown error detail missingQBZMLTag"}},
        {"Failures/camera-refid.qbzml",
         {},
         false,
         Loader::QBZML5Attempt,
         ModelLoader::cameraError,
         {"cameraError error detail missingRefID", "cameraError error detail reusedRefID"}},
        {"Failures/version-4.qbzml", {}, true, Loader::QBZML4Attempt, 0, {}},
        {"QBZML4Failures/part-errors.qbzml",
         {},
         false,
         Loader::QBZML4Attempt,
         ModelLoader::partError | ModelLoader::biError,
         {"partError error detail missingRefID", "partError error detail notOneMaterial",
          "partError error detail assembly", "partError error detail assembly", "partError error detail flex",
          "partError error detail flex", "biError error detail nonExistingPart"}},
        // A broken file of version 3 or 2 says what is wrong with it, not that it is no LDraw.
        {"QBZML4Failures/version-3.qbzml",
         {},
         false,
         Loader::QBZML3Attempt,
         ModelLoader::parserError,
         {"parserError"}},
        {"",
         R"(<QBZML versionMajor="3"><Scene><Model><Group refID="1"><Part/></Group></Model></Scene>)",
         false,
         Loader::QBZML3Attempt,
         ModelLoader::partError | ModelLoader::parserError,
         {"partError error detail missingRefID", "parserError"}},
        {"",
         R"(<QBZML versionMajor="2"><Scene><Model><Group refID="1"><Part designID="3001"/></Group></Model></Scene></QBZML>)",
         false,
         Loader::QBZML2Attempt,
         ModelLoader::partError,
         {"partError error detail notOneMaterial"}},
        {"", R"(<QBZML versionMajor="2"/>)", true, Loader::QBZML2Attempt, 0, {}},
        // Versions nobody reads and broken XML under a QBZML root: the QBZML reader of the
        // version, or the newest, says what is wrong.
        {"QBZML4Failures/version-4-1.qbzml",
         {},
         false,
         Loader::QBZML4Attempt,
         ModelLoader::versionError,
         {"versionError expected Version 4 actual Version 4.1"}},
        {"",
         R"(<QBZML versionMajor="3" versionMinor="1"><Scene><Model/></Scene></QBZML>)",
         false,
         Loader::QBZML5Attempt,
         ModelLoader::versionError,
         {"versionError expected Version 5 actual Version 3.1"}},
        {"Failures/malformed.qbzml", {}, false, Loader::QBZML5Attempt, ModelLoader::parserError, {"parserError"}},
        // What is no model at all.
        {"", Prose, false, Loader::LDrawAttempt, ModelLoader::contentError, {"unknown error detail empty"}},
        {"",
         BinaryBytes(),
         false,
         Loader::LDrawAttempt,
         ModelLoader::contentError,
         {"unknown error detail empty"}},
        {"", "", false, Loader::LDrawAttempt, ModelLoader::contentError, {"unknown error detail empty"}},
        // Lines LDraw could not use are the reader's business when it read the model.
        {"", "1 4\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n", true, Loader::LDrawAttempt, 0, {}},
    };
    for (const Case& entry : cases)
    {
        const std::string name = entry.fixture.empty() ? std::string(entry.text.GetData()) : entry.fixture;
        const bool result = entry.fixture.empty() ? Read(entry.text) : Load(entry.fixture);
        EXPECT_EQ(result, entry.result) << name;
        EXPECT_EQ(loader->GetDecidingAttempt(), entry.attempt) << name;
        EXPECT_EQ(loader->GetErrorFlags(), entry.flags) << name;
        EXPECT_EQ(RecordTexts(*loader), entry.records) << name;
        // A fault of one part or of the instruction leaves the rest of the model read.
        const u32 wholeDocumentFaults = ModelLoader::versionError | ModelLoader::parserError | ModelLoader::contentError;
        if (!result && entry.attempt != Loader::QBZML5Attempt && (entry.flags & wholeDocumentFaults) != 0)
        {
            EXPECT_TRUE(tree->IsEmpty())
                << name << ": the readers after the first change nothing when they fail";
        }
    }
}

// The bytes of a QBZ file: a zip archive with the version 5 model as "IMAGE100.QBZML".
std::string ArchiveBytes()
{
    ScratchFolder folder;
    // An empty file of the archive's name opens as an empty archive.
    folder.Write("model.qbz", "");
    {
        RefPointer<Directory> archive =
            OpenNativeFolder(folder.Native())->OpenDirectory(String("model.qbz"), false);
        EXPECT_TRUE(archive);
        RefPointer<File> member =
            archive ? archive->OpenFile(String("IMAGE100.QBZML"), ModeRead | ModeWrite, true, nullptr) : nullptr;
        EXPECT_TRUE(member && member->WriteAt(0, std::strlen(Version5Model), Version5Model, nullptr));
    }
    std::ifstream in(std::filesystem::path(folder.Native()) / "model.qbz", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file that says what it is, but that no reader reads, gets the error of the format it
// claims: the QBZML reader's for a QBZML root, the zip reader's for an archive. Only what
// claims nothing is judged by LDraw.
TEST_F(ModelLoaderAbstractTest, AFileGetsTheErrorOfTheFormatItLooksLike)
{
    const std::string version5(Version5Model);
    const std::string version4(Version4Model);
    const std::string archive = ArchiveBytes();
    ASSERT_GT(archive.size(), 100u);
    const struct
    {
        const char* what;
        std::string bytes;
        u32 attempt;
        std::vector<std::string> records;
    } cases[] = {
        {"a truncated version 5 model", version5.substr(0, version5.size() / 2), Loader::QBZML5Attempt,
         {"parserError"}},
        {"a truncated version 4 model", version4.substr(0, version4.size() / 2), Loader::QBZML4Attempt,
         {"parserError"}},
        {"a version 5 model cut inside its root tag", version5.substr(0, version5.find("versionMinor")),
         Loader::QBZML5Attempt,
         {"parserError"}},
        {"a version nobody reads", R"(<QBZML versionMajor="6" versionMinor="0"><Bricks/></QBZML>)",
         Loader::QBZML5Attempt,
         {"versionError expected Version 5 actual Version 6"}},
        {"a truncated archive", archive.substr(0, archive.size() / 2), Loader::ArchiveAttempt,
         {"miscError Description: Could not read the archive: no end record"}},
        {"a whole archive", archive, Loader::ArchiveAttempt,
         {"miscError Description: The file is an archive, not a model"}},
        {"prose", Prose, Loader::LDrawAttempt, {"unknown error detail empty"}},
    };
    for (const auto& entry : cases)
    {
        EXPECT_FALSE(Read(AString(entry.bytes.data(), static_cast<u32>(entry.bytes.size())))) << entry.what;
        EXPECT_EQ(loader->GetDecidingAttempt(), entry.attempt) << entry.what;
        EXPECT_EQ(RecordTexts(*loader), entry.records) << entry.what;
        EXPECT_TRUE(tree->IsEmpty()) << entry.what;
    }
}

TEST_F(ModelLoaderAbstractTest, WithoutItsMappingFileLDrawSaysWhyItFailed)
{
    Platform::Get().SetSpecialDirectoryProvider(Platform::SpecialDirectoryProvider());
    for (const char* text : {LDrawModel, Prose})
    {
        EXPECT_FALSE(Read(AString(text))) << text;
        EXPECT_EQ(loader->GetDecidingAttempt(), Loader::LDrawAttempt);
        EXPECT_EQ(RecordTexts(*loader),
                  (std::vector<std::string>{"miscError Description: Could not open assets directory"}));
        EXPECT_EQ(loader->GetErrorFlags(), static_cast<u32>(ModelLoader::miscError));
    }
    // The QBZML readers need no mapping file.
    EXPECT_TRUE(Read(AString(Version4Model)));
    ExpectReadBy(Loader::QBZML4Attempt);
}

TEST_F(ModelLoaderAbstractTest, AnUnreadableOrEmptyFileReachesNoReader)
{
    EXPECT_FALSE(Load("no-such-file.qbzml"));
    EXPECT_EQ(loader->GetErrorFlags(), static_cast<u32>(ModelLoader::pathError));
    EXPECT_EQ(loader->GetDecidingAttempt(), Loader::NoAttempt);

    const Path empty = resources.Write("empty.ldr", "");
    tree = new Tree();
    EXPECT_FALSE(loader->Load(empty, *tree, 0));
    EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"unknown error detail empty"});
    EXPECT_EQ(loader->GetDecidingAttempt(), Loader::NoAttempt);
}

} // namespace
} // namespace VARO
